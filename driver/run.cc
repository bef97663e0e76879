#include "driver/run.h"

#include <algorithm>
#include <cerrno>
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
#include "console/scanner.h"
#include "console/terminal_safe_stream.h"
#include "driver/config_file.h"
#include "driver/switches.h"
#include "identify/builtin_catalogue.h"
#include "library/catalogue_loading.h"
#include "library/identifier.h"
#include "library/install_layout.h"
#include "platform/files.h"
#include "platform/path_list.h"
#include "platform/text.h"

namespace zeph {

namespace {

constexpr std::string_view kVersionLine = "Zephyra version 1.26";
constexpr std::string_view kAboutLine = "Tells what kind of file each file is, by its contents.";
constexpr char kConfigFileName[] = "zeph.cfg";
// After it every argument is a file mask, even one that begins with "/" (an absolute path).
constexpr std::string_view kEndOfSwitches = "--";
// More threads than this only cost memory: the disk cannot take that many requests at once.
constexpr int kMostScanThreads = 256;
// The GNU spellings, recognised only as the first argument.
constexpr std::string_view kGnuHelp[] = {"--help", "-h"};
constexpr std::string_view kGnuVersion[] = {"--version", "-V"};
// For the package's installation, as the first argument only: see Run::updateDatafile.
constexpr std::string_view kUpdateDatafile[] = {"--update-datafile"};

constexpr std::string_view kUsageLines[] = {
    "Usage: zeph [switches] <file_masks>",
    "       zeph --help | -h | --version | -V",
    "",
    "where switches are:",
    "",
    "    /c         - not colored output,",
    "    /d[string] - set delimiter string,",
    "    /f         - make pause when finished,",
    "    /j[N]      - identify N files at a time,",
    "    /r[depth]  - recursive scan,",
    "    /p[N]      - make pauses after every N lines,",
    "    /u         - don't use text/binary detection,",
    "    /w[width]  - set output width of file name,",
    "    /nc        - don't use config file,",
    "    /nu        - don't check patterns files for changes,",
    "    /o<format> - output format: text, json (JSON Lines) or csv,",
    "    /@<file>   - identify the paths listed in file (\"-\": standard input),",
    "    /? or /h   - show this help.",
    "",
};

bool isSwitch(std::string_view argument) {
  return !argument.empty() && argument[0] == '/';
}

bool firstArgumentIsOneOf(std::span<const std::string> arguments,
                          std::span<const std::string_view> spellings) {
  if (arguments.empty()) return false;
  for (std::string_view spelling : spellings) {
    if (arguments.front() == spelling) return true;
  }
  return false;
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
    errors_ << "zeph: warning: ignoring " << what << " \"" << path << "\": ";
    bool itself = check.offender == path || check.offender + "/" == path;
    if (itself) {
      errors_ << "it is";
    } else {
      errors_ << "\"" << check.offender << "\" is";
    }
    errors_ << " not owned by you or root, or others can write to it" << std::endl;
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

 private:
  void printFormatCount(std::string_view lead, std::size_t count) {
    messages_ << lead << count << " format(s)." << std::endl << std::endl;
  }

  std::ostream& messages_;
  std::ostream& errors_;
  // The compile's first line then ends the line "Reading datafile... " began.
  bool readingShown_ = false;
};

enum class PreScan { readConfigFile, skipConfigFile, showUsage };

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
        arguments_(arguments),
        switches_{objects.options, objects.console.windowHeight},
        programDirectory_(objects.programDirectory) {}

  RunEnd execute();
  RunEnd checkOutput(RunEnd end);

 private:
  void printBanner();
  PreScan preScanForHelp() const;
  void applyLeadingOutputFormat();
  void releaseMessages();
  std::ostream& messages() { return *messages_; }
  void quietenForRecords();
  bool applyCommandLineSwitches();
  RunEnd updateDatafile();
  CatalogueSources catalogueSources() const;
  bool loadOrCompileFormats();
  RunEnd scanMasks();
  std::unique_ptr<ScanReport> makeReport(const FormatCatalogue& catalogue);
  RunEnd scanFileLists(const PathIdentifier& identify, ScanReport& report,
                       std::int32_t& filesFound);
  RunEnd printUsage();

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
  std::span<const std::string> arguments_;
  SwitchContext switches_;
  std::size_t firstMask_ = 0;
  std::string programDirectory_;
  // Where main.pat and the datafile are: beside the program, or the installed share folder.
  std::string patternDirectory_;
  FormatCatalogue catalogue_;
};

RunEnd Run::execute() {
  // A script asking for the version wants that line alone, so it comes before the banner.
  if (firstArgumentIsOneOf(arguments_, kGnuVersion)) {
    out_ << kVersionLine << std::endl;
    return RunEnd::versionShown;
  }
  printBanner();
  if (firstArgumentIsOneOf(arguments_, kUpdateDatafile)) return updateDatafile();
  PreScan preScan = preScanForHelp();
  if (preScan == PreScan::showUsage) {
    applyLeadingOutputFormat();
    releaseMessages();
    return printUsage();
  }
  bool switchesGood = preScan == PreScan::skipConfigFile ||
                      readConfigFile(kConfigFileName, switches_, pending_, programDirectory_);
  switchesGood = switchesGood && applyCommandLineSwitches();
  releaseMessages();
  if (!switchesGood) return RunEnd::badSwitch;
  if (console_.outputRedirected) options_.colorOutput = false;
  options_.delimiter = console_.displayText(options_.delimiter);
  if (writesRecords(options_)) quietenForRecords();
  patternDirectory_ = choosePatternDirectory(programDirectory_, platform::pathExists);
  if (!loadOrCompileFormats()) return RunEnd::compileErrors;
  if (!writesRecords(options_)) console_.setTitle(kTitleProcessing);
  return scanMasks();
}

// Usage asked for on the command line goes where that command line's output format sends
// messages; the configuration file is not read for it.
void Run::applyLeadingOutputFormat() {
  for (const std::string& argument : arguments_) {
    if (!isSwitch(argument)) break;
    if (argument.size() > 1 && platform::toLowerAscii(argument[1]) == 'o') {
      applySwitch(switches_, argument, false);
    }
  }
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

// Only the leading switches count; "/nc" stops the look-out before a later "/h" is seen.
PreScan Run::preScanForHelp() const {
  if (firstArgumentIsOneOf(arguments_, kGnuHelp)) return PreScan::showUsage;
  for (const std::string& argument : arguments_) {
    if (!isSwitch(argument)) break;
    std::string_view word = std::string_view(argument).substr(1);
    if (platform::equalsIgnoringAsciiCase(word, "nc")) return PreScan::skipConfigFile;
    if (word == "?" || platform::equalsIgnoringAsciiCase(word, "h")) return PreScan::showUsage;
  }
  return PreScan::readConfigFile;
}

bool Run::applyCommandLineSwitches() {
  for (; firstMask_ < arguments_.size() && isSwitch(arguments_[firstMask_]); ++firstMask_) {
    const std::string& argument = arguments_[firstMask_];
    if (!applySwitch(switches_, argument, false)) {
      messages() << "command-line: error: bad switch \"" << argument << "\"" << std::endl
                 << std::endl;
      return false;
    }
  }
  if (firstMask_ < arguments_.size() && arguments_[firstMask_] == kEndOfSwitches) ++firstMask_;
  return true;
}

// Compiles the shipped pattern files alone and writes the datafile beside them, where every user
// reads it. Whatever the environment names (the user's pattern file, the cache, zeph.cfg) and every
// later argument are left alone: the package runs this as root.
RunEnd Run::updateDatafile() {
  releaseMessages();
  patternDirectory_ = choosePatternDirectory(programDirectory_, platform::pathExists);
  FormatsPhase phase(messages(), errors_);
  LoadedCatalogue loaded = compileSharedDatafile(patternDirectory_, phase);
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
          options_.checkPatternFiles};
}

bool Run::loadOrCompileFormats() {
  FormatsPhase phase(messages(), errors_);
  LoadedCatalogue loaded = loadCatalogue(catalogueSources(), phase);
  if (!loaded.catalogue) return false;
  catalogue_ = std::move(*loaded.catalogue);
  return true;
}

RunEnd Run::scanMasks() {
  std::vector<std::string> masks(arguments_.begin() + static_cast<std::ptrdiff_t>(firstMask_),
                                 arguments_.end());
  bool listsGiven = !options_.fileLists.empty();
  if (masks.empty() && !listsGiven && !options_.defaultMask.empty()) {
    masks.push_back(options_.defaultMask);
  }
  if (masks.empty() && !listsGiven) return printUsage();

  const Identifier identifier(std::move(catalogue_), IdentifyOptions{options_.textDetection});
  // One workspace per scanning thread, each with its own buffers; the identifier is shared.
  auto makeIdentifier = [&identifier]() -> FileIdentifier {
    auto workspace = std::make_shared<Workspace>(identifier.workspace());
    return [workspace](const FoundFile& file) {
      return workspace->identifyIn(file.directory, file.name).result;
    };
  };
  int threads = options_.scanThreads > 0 ? options_.scanThreads : defaultScanThreads();
  std::unique_ptr<ScanReport> report = makeReport(identifier.catalogue());
  Scanner scanner(options_, makeIdentifier, std::min(threads, kMostScanThreads), *report);
  if (!masks.empty() && scanner.scanMasks("", masks, 1) == ScanOutcome::stopped) {
    return RunEnd::quitAtPager;
  }
  std::int32_t filesFound = scanner.filesFound();
  Workspace workspace = identifier.workspace();
  PathIdentifier identify = [&workspace](const std::string& path) {
    return workspace.identifyPath(path).result;
  };
  if (RunEnd end = scanFileLists(identify, *report, filesFound); end != RunEnd::finished) {
    return end;
  }
  report->scanFinished(filesFound);
  // Every directory that could not be read was named as the walk met it; the run still says that
  // its answer is incomplete.
  return scanner.directoriesUnread() == 0 ? RunEnd::finished : RunEnd::directoriesUnread;
}

std::unique_ptr<ScanReport> Run::makeReport(const FormatCatalogue& catalogue) {
  switch (options_.outputFormat) {
    case OutputFormat::json:
      return std::make_unique<JsonReport>(console_, catalogue, messages());
    case OutputFormat::csv:
      return std::make_unique<CsvReport>(console_, catalogue, messages());
    case OutputFormat::text:
      break;
  }
  return std::make_unique<ConsoleReport>(console_, options_, catalogue, errors_);
}

// The listed paths follow the masks' results, list after list.
RunEnd Run::scanFileLists(const PathIdentifier& identify, ScanReport& report,
                          std::int32_t& filesFound) {
  for (const std::string& name : options_.fileLists) {
    std::optional<platform::PathListReader> list = platform::PathListReader::open(name);
    if (!list) {
      errors_ << "zeph: can not read file list \"" << name << "\": " << std::strerror(errno)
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

RunEnd Run::printUsage() {
  for (std::string_view line : kUsageLines) messages() << line << std::endl;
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
      break;
  }
  return 1;
}

RunEnd runProgram(const ProgramObjects& objects, std::span<const std::string> arguments) {
  Run run(objects, arguments);
  return run.checkOutput(run.execute());
}

}  // namespace zeph
