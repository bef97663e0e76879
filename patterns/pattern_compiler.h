#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_catalogue.h"
#include "patterns/diagnostics.h"

namespace zeph {

// Characters of a pattern-file line that are read; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxLineLength = 2047;
// Files open at once through "#include", the first one included: each level holds its file's
// text, so a chain of includes must not grow without bound.
inline constexpr std::size_t kMaxIncludeDepth = 64;
// Bytes of pattern-file text held at once: a file is read only when it fits in what the files
// including it leave, so neither one huge file nor a deep chain of large ones can take the
// memory. The shipped set is a few hundred kilobytes all told.
inline constexpr std::uint64_t kMaxPatternTextHeld = std::uint64_t{64} << 20;

// Strips leading blanks from `text` and splits it at its first SPACE or TAB: `text` keeps the
// first word, `rest` receives the remainder without its leading blanks.
void splitFirstWord(std::string& text, std::string& rest);

// One diagnostic of a compile: the pattern file as the compile names it, the line (0 before the
// first line, or when no file is open), its kind and its text.
struct CompilerDiagnostic {
  std::string_view file;
  int line = 0;
  DiagnosticKind kind = DiagnosticKind::error;
  std::string_view message;
};

// Receives each diagnostic as it is found.
using DiagnosticSink = std::function<void(const CompilerDiagnostic& diagnostic)>;

// Where a format filed by a compile was declared: the pattern file as the compile names it, the
// line of its "[name]", and the line of the MIME type that stands (0 when it declares none).
struct FormatPlace {
  std::string_view file;
  int line = 0;
  int mimeLine = 0;
};

// Receives each format as it is filed, with its place. The record stays where it is, in the
// catalogue, for as long as the catalogue lives; the place's file name only during the call.
using FormatPlaceSink = std::function<void(const FormatRecord& format, const FormatPlace& place)>;

// The line a diagnostic is shown as, "name(line): error|warning: message", without a line end.
std::string diagnosticLine(const CompilerDiagnostic& diagnostic);

// Compiles pattern files into a catalogue. It owns everything a compile works with: the nesting
// of "#include" files, the "#last_start" section, the current group and the diagnostics with
// their counts; the catalogue receives only formats, groups, source files and buffer sizes.
class PatternCompiler {
 public:
  // Pattern-file names are taken relative to `directory` (empty, or ending in "/"). Diagnostics
  // are written to `diagnostics` when it is given, and counted either way, so a faulty compile is
  // never taken for a good one. Buffer sizes already in `catalogue` are lower bounds.
  PatternCompiler(FormatCatalogue& catalogue, std::string directory,
                  std::ostream* diagnostics = nullptr);
  // The same with every diagnostic handed to `sink` (when it is set) instead of written.
  PatternCompiler(FormatCatalogue& catalogue, std::string directory, DiagnosticSink sink);

  // Compiles the file `name` (relative to the directory, or absolute) and everything it includes.
  // A name already compiled is skipped. Diagnostics and the catalogue name files as given.
  // False only when the file cannot be read (or is too large); the compile's success is judged by
  // the counts.
  bool compileFile(const std::string& name);

  // Hands every format filed from now on to `sink`: tools that show a compile's formats need to
  // say where each came from, which the catalogue itself does not keep.
  void reportPlaces(FormatPlaceSink sink) { places_ = std::move(sink); }

  std::uint32_t errorCount() const { return errorCount_; }
  std::uint32_t warningCount() const { return warningCount_; }

 private:
  // One open pattern file of the "#include" nesting.
  struct IncludeFrame {
    std::string name;
    // What the names of its "#include" lines are joined to: empty under a top file named
    // relative to the compiler's directory, and that top file's own directory under an absolute
    // one (a user's pattern file), so that its set keeps to its own directory.
    std::string includeBase;
    int lineNumber = 0;
    std::unique_ptr<std::istream> stream;
    // The bytes of its text, counted in heldText_ while it is open.
    std::uint64_t textSize = 0;
    // The lines of its open format's declaration and standing MIME type.
    int formatLine = 0;
    int mimeLine = 0;
  };
  // The format one file has open, with what only its compile needs to know. An included file
  // starts without one, and the includer's open format waits until the included file is done.
  struct OpenFormat {
    std::unique_ptr<FormatRecord> record;
    // How many patterns came before the format's "#optional"; 0 until one is read (it needs a
    // pattern before it).
    std::uint8_t optionalSeenAt = 0;

    explicit operator bool() const { return record != nullptr; }
  };
  enum class LineOutcome { next, stopFile };
  struct Directive;

  bool openFrameText(const std::string& path);
  bool readPatternLine(std::string& line);
  LineOutcome compileLine(OpenFormat& open, std::string_view line);
  LineOutcome declarationLine(OpenFormat& open, std::string_view line);
  LineOutcome directiveLine(OpenFormat& open, std::string_view line);
  LineOutcome propertyLine(OpenFormat& open, std::string_view line);
  LineOutcome includeDirective(OpenFormat& open, std::string_view parameter);
  LineOutcome optionalDirective(OpenFormat& open, std::string_view parameter);
  LineOutcome formatGroupDirective(OpenFormat& open, std::string_view parameter);
  LineOutcome lastStartDirective(OpenFormat& open, std::string_view parameter);
  LineOutcome lastEndDirective(OpenFormat& open, std::string_view parameter);
  LineOutcome stopDirective(OpenFormat& open, std::string_view parameter);
  void finishFile(OpenFormat& open);
  void closeFormat(OpenFormat format);
  void report(CompilerMessage message);
  void report(CompilerMessageText text);
  void writeDiagnostic(DiagnosticKind kind, std::string_view message);

  FormatCatalogue& catalogue_;
  std::string directory_;
  DiagnosticSink diagnostics_;
  FormatPlaceSink places_;
  std::vector<IncludeFrame> includeStack_;
  std::uint64_t heldText_ = 0;
  bool inLastSection_ = false;
  std::uint32_t currentGroup_ = 0;
  std::uint32_t errorCount_ = 0;
  std::uint32_t warningCount_ = 0;
};

}  // namespace zeph
