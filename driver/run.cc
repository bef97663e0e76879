#include "driver/run.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/console_report.h"
#include "console/csv_report.h"
#include "console/json_report.h"
#include "console/listed_files.h"
#include "console/progress_report.h"
#include "console/scanner.h"
#include "console/terminal_safe_stream.h"
#include "driver/catalogue_dump.h"
#include "driver/command_line.h"
#include "driver/config_file.h"
#include "driver/option_table.h"
#include "driver/usage_text.h"
#include "driver/version.h"
#include "formats/datafile.h"
#include "identify/builtin_catalogue.h"
#include "identify/identify_file.h"
#include "library/catalogue_loading.h"
#include "library/identifier.h"
#include "library/identify_pool.h"
#include "library/install_layout.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/path_list.h"
#include "platform/text.h"

namespace zeph {

namespace {

constexpr std::string_view kAboutLine = "Tells what kind of file each file is, by its contents.";
constexpr char kConfigFileName[] = "zeph.cfg";
// More threads than this only cost memory: the disk cannot take that many requests at once.
constexpr int kMostScanThreads = 256;
// For the package's installation, as the first argument only: see Run::updateDatafile.
constexpr std::string_view kUpdateDatafile[] = {"--update-datafile"};
constexpr std::string_view kStandardInputOperand = "-";
constexpr std::string_view kSeeHelp = " (see zeph --help)";

// A charset nobody sees is not worth the pass over the text, nor detail nobody sees its reads.
IdentifyOptions identifyOptionsFor(const ScanOptions& options) {
  IdentifyOptions identify;
  identify.textDetection = options.textDetection;
  identify.textKinds = options.textKinds;
  identify.textCharset = showsCharset(options);
  identify.detail = showsDetail(options);
  return identify;
}

bool firstArgumentIsOneOf(std::span<const std::string> arguments,
                          std::span<const std::string_view> spellings) {
  if (arguments.empty()) return false;
  for (std::string_view spelling : spellings) {
    if (arguments.front() == spelling) return true;
  }
  return false;
}

// The warning for a file or directory of `what` kind at `path` that the ownership rule refused.
void warnIgnored(std::ostream& errors, std::string_view what, const std::string& path,
                 const platform::OwnershipCheck& check) {
  errors << "zeph: warning: ignoring " << what << " \"" << path << "\": ";
  bool itself = check.offender == path || check.offender + "/" == path;
  if (itself) {
    errors << "it is";
  } else {
    errors << "\"" << check.offender << "\" is";
  }
  errors << " not owned by you or root, or others can write to it" << std::endl;
}

// The formats phase as the run shows it: its progress and the compile's diagnostics among the
// messages, the warnings about the user's places on standard error.
class FormatsPhase final : public LoadObserver {
 public:
  FormatsPhase(std::ostream& messages, std::ostream& errors)
      : messages_(messages), errors_(errors) {}

  void ignored(std::string_view what, const std::string& path,
               const platform::OwnershipCheck& check) override {
    messages_.flush();
    warnIgnored(errors_, what, path, check);
  }
  void readingDatafile() override {
    messages_ << "Reading datafile... ";
    readingShown_ = true;
  }
  void datafileRead(std::size_t formatCount) override { printFormatCount("", formatCount); }
  void compiling() override {
    if (readingShown_) messages_ << std::endl;
    messages_ << "Parsing patterns..." << std::endl;
  }
  void diagnostic(const CompilerDiagnostic& diagnostic) override {
    messages_ << diagnosticLine(diagnostic) << '\n';
    messages_.flush();
  }
  void compiled(std::uint32_t errors, std::uint32_t warnings) override {
    if (errors != 0 || warnings != 0) messages_ << std::endl;
    messages_ << errors << " error(s), " << warnings << " warning(s)." << std::endl;
  }
  void datafileNotSaved(const std::string& shownName) override {
    messages_ << "Can not create datafile (\"" << shownName << "\")." << std::endl << std::endl;
  }
  void compileDone(std::size_t formatCount) override { printFormatCount("Done. ", formatCount); }
  void textModelRefused(const std::string& path, std::string_view reason) override {
    messages_.flush();
    errors_ << "zeph: warning: ignoring text-kind model \"" << path << "\": " << reason
            << std::endl;
  }

 private:
  void printFormatCount(std::string_view lead, std::size_t count) {
    messages_ << lead << count << " format(s)." << std::endl << std::endl;
  }

  std::ostream& messages_;
  std::ostream& errors_;
  // The compile's first line then ends the line "Reading datafile... " began.
  bool readingShown_ = false;
};

// What a scan goes through, in this order: the masks (searched from the current directory in one
// walk), the paths named (a file, a directory, or "-" for standard input), then the file lists.
struct ScanSources {
  std::vector<std::string> masks;
  std::vector<std::string> paths;
  std::vector<std::string> lists;
};

// What the settings of a command line alone make of the defaults.
ScanOptions commandLineAlone(const CommandLine& line) {
  ScanOptions options;
  SwitchContext context{options};
  RunChoices choices;
  for (const Setting& setting : line.settings) {
    if (setting.row != nullptr) applySetting(setting, context, choices);
  }
  return options;
}

// The state a run carries from step to step.
class Run {
 public:
  Run(const ProgramObjects& objects, std::span<const std::string> arguments)
      : options_(objects.options),
        console_(objects.console),
        out_(objects.console.out()),
        safeOut_(out_),
        safeErrors_(objects.errors),
        errors_(objects.console.errorsRedirected ? objects.errors : safeErrors_),
        rawErrors_(objects.errors),
        arguments_(arguments),
        switches_{objects.options, objects.console.windowHeight},
        programDirectory_(objects.programDirectory) {}

  RunEnd execute();
  RunEnd checkOutput(RunEnd end);

 private:
  void printBanner();
  RunEnd executeMasks(const CommandLine& line);
  RunEnd executePaths(const CommandLine& line);
  void releaseMessages();
  std::ostream& messages() { return *messages_; }
  void quietenForRecords();
  bool applyCommandLineSettings(const CommandLine& line);
  RunEnd updateDatafile();
  CatalogueSources catalogueSources() const;
  bool loadOrCompileFormats();
  RunEnd scan(const ScanSources& sources);
  std::unique_ptr<ScanReport> makeReport(const FormatCatalogue& catalogue);
  RunEnd scanFileLists(std::span<const std::string> lists, const IdentifyPath& identify,
                       ScanReport& report, std::int32_t& filesFound);
  RunEnd printUsage();
  bool applyPathsCommandLine(const CommandLine& line);
  std::vector<std::string> masksFormConfigDirectorys() const;
  std::vector<std::string> pathsFormConfigDirectorys() const;
  void warnIgnoredConfigFiles(const ConfigFileRead& config);
  void applyColorChoice(ColorChoice choice);
  bool scanOperand(const std::string& operand, Scanner& scanner, const IdentifyPath& identify,
                   ScanReport& report, std::int32_t& filesFound);
  IdentifyResult identifyStandardInput(Workspace& workspace);
  RunEnd printHelp();
  int scanThreads() const;
  std::unique_ptr<ProgressReport> progressOver(ScanReport& report);

  ScanOptions& options_;
  ConsoleSession& console_;
  std::ostream& out_;
  // Messages quote names, switches and paths from outside, which must not steer a terminal.
  TerminalSafeStream safeOut_;
  TerminalSafeStream safeErrors_;
  // Standard error, through safeErrors_ when it is a terminal.
  std::ostream& errors_;
  // Where the banner, the formats phase and the messages go: standard output in the text mode,
  // standard error when standard output carries records. Until the switches have said which,
  // they wait in `pending_`.
  std::ostringstream pending_;
  std::ostream* messages_ = &pending_;
  // What a quiet run of the paths form would have shown, kept for when the formats fail.
  std::ostringstream quietMessages_;
  // Standard error as it is, for the progress line's own control bytes.
  std::ostream& rawErrors_;
  bool showProgress_ = true;
  std::span<const std::string> arguments_;
  SwitchContext switches_;
  RunChoices choices_;
  std::string programDirectory_;
  // Where main.pat and the datafile are: beside the program, or the installed share directory.
  std::string patternDirectory_;
  FormatCatalogue catalogue_;
  // The text-kind model that came with the catalogue, when there is one.
  std::shared_ptr<const TextModel> textModel_;
};

RunEnd Run::execute() {
  // The banner waits for the command line to say where messages go; a script asking for the
  // version gets that line alone.
  printBanner();
  if (firstArgumentIsOneOf(arguments_, kUpdateDatafile)) return updateDatafile();
  CommandLine line = readCommandLine(arguments_);
  choices_ = line.choices;
  return line.form == CommandForm::paths ? executePaths(line) : executeMasks(line);
}

RunEnd Run::executeMasks(const CommandLine& line) {
  if (choices_.showHelp) {
    // Usage asked for on the command line goes where that command line's output format sends
    // messages; the configuration file is not read for it.
    options_.outputFormat = commandLineAlone(line).outputFormat;
    releaseMessages();
    return printUsage();
  }
  ConfigFileRead config;
  if (!choices_.noConfig) {
    config = readConfigFile(kConfigFileName, masksFormConfigDirectorys(), switches_, pending_);
  }
  bool switchesGood = config.good && applyCommandLineSettings(line);
  releaseMessages();
  warnIgnoredConfigFiles(config);
  if (!switchesGood) return RunEnd::badSwitch;
  if (console_.outputRedirected || noColorRequested()) options_.colorOutput = false;
  options_.delimiter = console_.displayText(options_.delimiter);
  if (writesRecords(options_)) quietenForRecords();
  patternDirectory_ = choosePatternDirectory(programDirectory_, platform::pathExists);
  if (!loadOrCompileFormats()) return RunEnd::compileErrors;
  if (!writesRecords(options_)) console_.setTitle(kTitleProcessing);
  ScanSources sources{line.operands, {}, options_.fileLists};
  if (sources.masks.empty() && sources.lists.empty() && !options_.defaultMask.empty()) {
    sources.masks.push_back(options_.defaultMask);
  }
  if (sources.masks.empty() && sources.lists.empty()) return printUsage();
  return scan(sources);
}

// A run of the paths form: results alone on standard output, everything else on standard error.
RunEnd Run::executePaths(const CommandLine& line) {
  if (!line.error.empty()) {
    errors_ << "zeph: " << line.error << kSeeHelp << std::endl;
    return RunEnd::usageError;
  }
  if (choices_.showVersion) {
    out_ << kVersionLine << std::endl;
    return RunEnd::versionShown;
  }
  if (choices_.showHelp) return printHelp();
  messages_ = choices_.quiet || commandLineAlone(line).brief ? &quietMessages_ : &errors_;
  showProgress_ = !choices_.quiet && !choices_.noProgress;
  messages() << pending_.str() << std::flush;
  pending_.str({});
  if (choices_.dumpCatalogue) {
    return dumpCatalogue(*choices_.dumpCatalogue, line.operands, programDirectory_, out_, errors_);
  }
  if (!applyPathsCommandLine(line)) return RunEnd::badSwitch;
  patternDirectory_ = choosePatternDirectory(programDirectory_, platform::pathExists);
  if (!loadOrCompileFormats()) {
    if (messages_ == &quietMessages_) errors_ << quietMessages_.str() << std::flush;
    return RunEnd::compileErrors;
  }
  if (line.operands.empty() && options_.fileLists.empty()) {
    errors_ << "zeph: no file or directory given" << kSeeHelp << std::endl;
    return RunEnd::usageError;
  }
  if (!writesRecords(options_)) console_.setTitle(kTitleProcessing);
  return scan({{}, line.operands, options_.fileLists});
}

// The configuration file first, then the command line, as in the masks form.
bool Run::applyPathsCommandLine(const CommandLine& line) {
  if (!choices_.noConfig) {
    ConfigFileRead config =
        readConfigFile(kConfigFileName, pathsFormConfigDirectorys(), switches_, errors_);
    warnIgnoredConfigFiles(config);
    if (!config.good) return false;
  }
  applyCommandLineSettings(line);
  options_.namesByPath = true;
  applyColorChoice(choices_.color);
  options_.delimiter = console_.displayText(options_.delimiter);
  if (writesRecords(options_)) quietenForRecords();
  return true;
}

// The current directory, as the masks form has always looked there first, then the program's.
std::vector<std::string> Run::masksFormConfigDirectorys() const {
  std::string current = platform::currentDirectory();
  if (!current.empty() && !current.ends_with('/')) current += '/';
  return {current, programDirectory_};
}

// Like any Unix tool, the paths form never takes its settings from the directory it happens to
// run in, which may be anyone's: the user's configuration directory, then the program's.
std::vector<std::string> Run::pathsFormConfigDirectorys() const {
  UserEnvironment environment{platform::environmentVariable("HOME"), std::nullopt,
                              platform::environmentVariable("XDG_CONFIG_HOME")};
  return {userConfigDirectory(environment), programDirectory_};
}

void Run::warnIgnoredConfigFiles(const ConfigFileRead& config) {
  if (config.ignored.empty()) return;
  messages().flush();
  for (const IgnoredConfigFile& file : config.ignored) {
    warnIgnored(errors_, "configuration file", file.path, file.check);
  }
}

// Asked for by name, colours come or go whatever the environment says; otherwise as in the masks
// form.
void Run::applyColorChoice(ColorChoice choice) {
  switch (choice) {
    case ColorChoice::always:
      options_.colorOutput = true;
      return;
    case ColorChoice::never:
      options_.colorOutput = false;
      return;
    case ColorChoice::automatic:
      options_.colorOutput = true;
      break;
    case ColorChoice::unset:
      break;
  }
  if (console_.outputRedirected || noColorRequested()) options_.colorOutput = false;
}

void Run::releaseMessages() {
  std::ostream& messagesOnOutput = console_.outputRedirected ? out_ : safeOut_;
  messages_ = writesRecords(options_) ? &errors_ : &messagesOnOutput;
  *messages_ << pending_.str() << std::flush;
  pending_.str({});
}

// Standard output then carries records only, which nobody reads page by page.
void Run::quietenForRecords() {
  options_.colorOutput = false;
  options_.pauseEvery = 0;
  options_.pauseWhenFinished = false;
}

void Run::printBanner() {
  messages() << kVersionLine << std::endl << kAboutLine << std::endl << std::endl;
}

// After the configuration file, in command-line order, until a switch the masks form refused.
bool Run::applyCommandLineSettings(const CommandLine& line) {
  for (const Setting& setting : line.settings) {
    if (setting.row == nullptr) {
      messages() << "command-line: error: bad switch \"" << setting.value.text << "\"" << std::endl
                 << std::endl;
      return false;
    }
    applySetting(setting, switches_, choices_);
  }
  return true;
}

// Compiles the shipped pattern files alone and writes the datafile beside them, where every user
// reads it. Whatever the environment names (the user's pattern file, the cache, zeph.cfg) and every
// later argument are left alone: the package runs this as root.
RunEnd Run::updateDatafile() {
  releaseMessages();
  patternDirectory_ = choosePatternDirectory(programDirectory_, platform::pathExists);
  FormatsPhase phase(messages(), errors_);
  LoadedCatalogue loaded = compileSharedDatafile(patternDirectory_, phase, &unfinishedSaves());
  if (loaded.failure == LoadFailure::compileErrors) return RunEnd::compileErrors;
  if (!loaded.catalogue) return RunEnd::datafileNotWritten;
  catalogue_ = std::move(*loaded.catalogue);
  return RunEnd::finished;
}

// The user's places, from the environment.
CatalogueSources Run::catalogueSources() const {
  UserEnvironment environment{platform::environmentVariable("HOME"),
                              platform::environmentVariable("XDG_CACHE_HOME"),
                              platform::environmentVariable("XDG_CONFIG_HOME")};
  return {patternDirectory_, userCacheDirectory(environment), userPatternFile(environment),
          options_.checkPatternFiles, &unfinishedSaves()};
}

bool Run::loadOrCompileFormats() {
  FormatsPhase phase(messages(), errors_);
  LoadedCatalogue loaded = loadCatalogue(catalogueSources(), phase);
  if (!loaded.catalogue) return false;
  catalogue_ = std::move(*loaded.catalogue);
  textModel_ = std::move(loaded.textModel);
  return true;
}

// One pipeline for both forms. The paths form names what it could not read on standard error
// and ends with a failure for it; the masks form has always said it in its lines alone.
RunEnd Run::scan(const ScanSources& sources) {
  // The index, search patterns included, is built once and shared by every thread.
  const Identifier identifier(std::move(catalogue_), identifyOptionsFor(options_), textModel_);
  std::unique_ptr<ScanReport> output = makeReport(identifier.catalogue());
  // Text lines name a file that cannot be opened on standard error themselves; records carry it.
  bool namesFailures = options_.namesByPath && writesRecords(options_);
  FailureTally tally(*output, namesFailures ? &errors_ : nullptr);
  std::unique_ptr<ProgressReport> progress = progressOver(tally);
  ScanReport& report = progress ? *progress : static_cast<ScanReport&>(tally);
  Scanner scanner(options_, workspaceFunctions(identifier), scanThreads(), report);
  if (progress) progress->countDirectoriesWith([&scanner] { return scanner.directoriesLeft(); });
  if (!sources.masks.empty() && scanner.scanMasks("", sources.masks, 1) == ScanOutcome::stopped) {
    return RunEnd::quitAtPager;
  }
  Workspace workspace = identifier.workspace();
  IdentifyPath identify = [&](const std::string& path) { return workspace.identifyPath(path); };
  IdentifyPath identifyOperand = [&](const std::string& path) {
    if (path == kStandardInputOperand) return identifyStandardInput(workspace);
    return identify(path);
  };
  std::int32_t filesFound = 0;
  for (const std::string& path : sources.paths) {
    if (!scanOperand(path, scanner, identifyOperand, report, filesFound)) {
      return RunEnd::quitAtPager;
    }
  }
  filesFound += scanner.filesFound();
  if (RunEnd end = scanFileLists(sources.lists, identify, report, filesFound);
      end != RunEnd::finished) {
    return end;
  }
  report.scanFinished(filesFound);
  if (options_.namesByPath) return tally.failures() == 0 ? RunEnd::finished : RunEnd::pathsUnread;
  // Every directory that could not be read was named as the walk met it; the run still says that
  // its answer is incomplete.
  return scanner.directoriesUnread() == 0 ? RunEnd::finished : RunEnd::directoriesUnread;
}

int Run::scanThreads() const {
  int threads = options_.scanThreads > 0 ? options_.scanThreads : defaultScanThreads();
  return std::min(threads, kMostScanThreads);
}

// A line on standard error tells how a scan goes while nobody sees the results: they go to a
// file or a pipe, and standard error is a terminal.
std::unique_ptr<ProgressReport> Run::progressOver(ScanReport& report) {
  if (!showProgress_ || !console_.outputRedirected || console_.errorsRedirected) return nullptr;
  return std::make_unique<ProgressReport>(report, rawErrors_,
                                          [] { return std::chrono::steady_clock::now(); });
}

// A directory has its files identified (its tree, as deep as the recursion goes); anything else
// is identified as the path names it. False when the report stopped the run.
bool Run::scanOperand(const std::string& operand, Scanner& scanner, const IdentifyPath& identify,
                      ScanReport& report, std::int32_t& filesFound) {
  if (operand != kStandardInputOperand && platform::isDirectory(operand)) {
    static const std::string kEveryFile[] = {"*"};
    std::string prefix = operand.ends_with('/') ? operand : operand + '/';
    return scanner.scanMasks(prefix, kEveryFile, 1) == ScanOutcome::completed;
  }
  FoundFile file{operand, operand, identify(operand), {}};
  if (report.fileIdentified(file) == ReportAction::stop) return false;
  ++filesFound;
  return true;
}

// A regular file is read in place, as by its path; anything else is read once, to its end.
IdentifyResult Run::identifyStandardInput(Workspace& workspace) {
  std::optional<platform::InputFile> file = platform::standardInputFile();
  return file ? workspace.identifyOpen(*file)
              : workspace.identifyStream(platform::readStandardInput);
}

std::unique_ptr<ScanReport> Run::makeReport(const FormatCatalogue& catalogue) {
  // A quiet run of the paths form still names what it could not read.
  std::ostream& told = options_.namesByPath ? errors_ : messages();
  switch (options_.outputFormat) {
    case OutputFormat::json:
      return std::make_unique<JsonReport>(console_, catalogue, told);
    case OutputFormat::csv:
      return std::make_unique<CsvReport>(console_, catalogue, told);
    case OutputFormat::text:
      break;
  }
  return std::make_unique<ConsoleReport>(console_, options_, catalogue, errors_);
}

// The listed paths follow the masks' results, list after list.
RunEnd Run::scanFileLists(std::span<const std::string> lists, const IdentifyPath& identify,
                          ScanReport& report, std::int32_t& filesFound) {
  for (const std::string& name : lists) {
    platform::Opened<platform::PathListReader> list = platform::PathListReader::open(name);
    if (!list) {
      errors_ << "zeph: can not read file list \"" << name << "\": " << std::strerror(list.error)
              << std::endl;
      return RunEnd::listUnreadable;
    }
    // Whoever writes the list may wait for the answer to a path before sending the next one.
    PathSource nextPath = [this, &list] {
      if (list->mayWait()) out_.flush();
      return list->next();
    };
    if (reportListedFiles(nextPath, identify, report, filesFound) == ScanOutcome::stopped) {
      return RunEnd::quitAtPager;
    }
    if (list->readError() != 0) {
      errors_ << "zeph: can not read file list \"" << name
              << "\": " << std::strerror(list->readError()) << std::endl;
      return RunEnd::listUnreadable;
    }
  }
  return RunEnd::finished;
}

// Nothing may claim success when the output was lost: the report checks every line, and the
// last writes are checked here after a final flush, whatever the run's end.
RunEnd Run::checkOutput(RunEnd end) {
  out_.flush();
  if (console_.outputHealthy()) return end;
  errors_ << "zeph: write error: " << std::system_category().message(console_.outputErrorCode())
          << std::endl;
  return RunEnd::outputLost;
}

// Both forms, on standard output as a help asked for by name.
RunEnd Run::printHelp() {
  writeHelp(out_);
  out_.flush();
  return RunEnd::usageShown;
}

RunEnd Run::printUsage() {
  writeUsage(messages());
  return RunEnd::usageShown;
}

}  // namespace

int exitCodeFor(RunEnd end) {
  switch (end) {
    case RunEnd::finished:
    case RunEnd::usageShown:
    case RunEnd::versionShown:
      return 0;
    case RunEnd::badSwitch:
    case RunEnd::compileErrors:
    case RunEnd::quitAtPager:
    case RunEnd::outputLost:
    case RunEnd::noProgramDirectory:
    case RunEnd::listUnreadable:
    case RunEnd::directoriesUnread:
    case RunEnd::outOfMemory:
    case RunEnd::datafileNotWritten:
    case RunEnd::pathsUnread:
      break;
    case RunEnd::usageError:
      return 2;
  }
  return 1;
}

RunEnd runProgram(const ProgramObjects& objects, std::span<const std::string> arguments) {
  Run run(objects, arguments);
  return run.checkOutput(run.execute());
}

}  // namespace zeph
