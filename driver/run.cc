#include "driver/run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/console_report.h"
#include "console/scanner.h"
#include "driver/config_file.h"
#include "driver/install_layout.h"
#include "driver/switches.h"
#include "formats/datafile.h"
#include "identify/builtin_catalogue.h"
#include "identify/identify_file.h"
#include "patterns/pattern_compiler.h"
#include "platform/files.h"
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

constexpr std::string_view kUsageLines[] = {
    "Usage: zeph [switches] <file_masks>",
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

enum class PreScan { readConfigFile, skipConfigFile, showUsage };

// The state a run carries from step to step.
class Run {
 public:
  Run(const ProgramObjects& objects, std::span<const std::string> arguments)
      : options_(objects.options),
        console_(objects.console),
        out_(objects.console.out()),
        errors_(objects.errors),
        arguments_(arguments),
        switches_{objects.options, objects.console.windowHeight},
        programDirectory_(objects.programDirectory) {}

  RunEnd execute();
  RunEnd checkOutput(RunEnd end);

 private:
  void printBanner();
  PreScan preScanForHelp() const;
  bool applyCommandLineSwitches();
  bool loadOrCompileFormats();
  bool compileFormats();
  void printFormatCount(std::string_view lead);
  RunEnd scanMasks();
  RunEnd printUsage();

  ScanOptions& options_;
  ConsoleSession& console_;
  std::ostream& out_;
  std::ostream& errors_;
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
  PreScan preScan = preScanForHelp();
  if (preScan == PreScan::showUsage) return printUsage();
  if (preScan == PreScan::readConfigFile &&
      !readConfigFile(kConfigFileName, switches_, out_, programDirectory_)) {
    return RunEnd::badSwitch;
  }
  if (!applyCommandLineSwitches()) return RunEnd::badSwitch;
  if (console_.outputRedirected) options_.colorOutput = false;
  options_.delimiter = console_.displayText(options_.delimiter);
  patternDirectory_ = choosePatternDirectory(programDirectory_, platform::pathExists);
  if (!loadOrCompileFormats()) return RunEnd::compileErrors;
  console_.setTitle(kTitleProcessing);
  return scanMasks();
}

void Run::printBanner() {
  out_ << kVersionLine << std::endl << kAboutLine << std::endl << std::endl;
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
      out_ << "command-line: error: bad switch \"" << argument << "\"" << std::endl << std::endl;
      return false;
    }
  }
  if (firstMask_ < arguments_.size() && arguments_[firstMask_] == kEndOfSwitches) ++firstMask_;
  return true;
}

bool Run::loadOrCompileFormats() {
  out_ << "Reading datafile... ";
  DatafileLoad load =
      loadDatafile(patternDirectory_, kDatafileFileName, options_.checkPatternFiles);
  if (load.catalogue) {
    catalogue_ = std::move(*load.catalogue);
    printFormatCount("");
    return true;
  }
  out_ << std::endl;
  catalogue_.headBufferSize = load.headBufferSize;
  catalogue_.tailBufferSize = load.tailBufferSize;
  if (!compileFormats()) return false;
  printFormatCount("Done. ");
  return true;
}

bool Run::compileFormats() {
  out_ << "Parsing patterns..." << std::endl;
  PatternCompiler compiler(catalogue_, patternDirectory_, &out_);
  compiler.compileFile(kMainPatternFileName);
  if (compiler.errorCount() != 0 || compiler.warningCount() != 0) out_ << std::endl;
  out_ << compiler.errorCount() << " error(s), " << compiler.warningCount() << " warning(s)."
       << std::endl;
  if (compiler.errorCount() != 0) return false;
  if (!saveDatafile(catalogue_, patternDirectory_, kDatafileFileName)) {
    out_ << "Can not create datafile (\"" << kDatafileFileName << "\")." << std::endl << std::endl;
  }
  return true;
}

void Run::printFormatCount(std::string_view lead) {
  out_ << lead << catalogue_.formatCount() + kBuiltinExecutableCount << " format(s)." << std::endl
       << std::endl;
}

RunEnd Run::scanMasks() {
  std::vector<std::string> masks(arguments_.begin() + static_cast<std::ptrdiff_t>(firstMask_),
                                 arguments_.end());
  if (masks.empty() && !options_.defaultMask.empty()) masks.push_back(options_.defaultMask);
  if (masks.empty()) return printUsage();

  const CatalogueIndex index(catalogue_);
  IdentifyOptions identifyOptions{options_.textDetection};
  // One identifier per scanning thread, each with its own buffers; the index is shared.
  auto makeIdentifier = [this, &index, identifyOptions]() -> FileIdentifier {
    auto buffers = std::make_shared<ReadBuffers>(catalogue_);
    return [&index, buffers, identifyOptions](const FoundFile& file) {
      return identifyFileIn(index, *buffers, file.directory, file.name, identifyOptions);
    };
  };
  int threads = options_.scanThreads > 0 ? options_.scanThreads : defaultScanThreads();
  ConsoleReport report(console_, options_, catalogue_);
  Scanner scanner(options_, makeIdentifier, std::min(threads, kMostScanThreads), report);
  if (scanner.scanMasks("", masks, 1) == ScanOutcome::stopped) return RunEnd::quitAtPager;
  report.scanFinished(scanner.filesFound());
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
  for (std::string_view line : kUsageLines) out_ << line << std::endl;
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
      break;
  }
  return 1;
}

RunEnd runProgram(const ProgramObjects& objects, std::span<const std::string> arguments) {
  Run run(objects, arguments);
  return run.checkOutput(run.execute());
}

}  // namespace zeph
