#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeph {

inline constexpr std::size_t kMaxDelimiterLength = 7;
inline constexpr std::size_t kMaxDefaultMaskLength = 31;
// Wider than any terminal line; the padding of a result line never costs more. Names are never
// cut, so a wider field could only waste memory and output.
inline constexpr std::int32_t kMaxNameWidth = 1024;

// How the results are written: lines for a person, or records for a program ("/o").
enum class OutputFormat { text, json, csv };

// What a result line says after the delimiter: the result text, the MIME type, or the MIME type
// with its parameters (a text's charset).
enum class ResultContent { text, mimeType, mimeWithParameters };

// The run's settings: built-in defaults here, then the configuration file, then the command
// line. Text values are kept within their bounds by whoever sets them.
struct ScanOptions {
  // Written between the padded file name and the result.
  std::string delimiter = ": ";
  // Field width of the file name, in terminal columns (at most kMaxNameWidth); 0 or less pads
  // nothing.
  std::int32_t nameWidth = 22;
  // Negative: no recursion; 0: no limit; N: N directory levels, the starting one included.
  std::int32_t recursionDepth = -1;
  // Whether a datafile is checked against the time stamps of its pattern files.
  bool checkPatternFiles = true;
  bool colorOutput = true;
  // Scanned when the command line names no mask.
  std::string defaultMask;
  // Page length of the pager; 0 or less: no pauses.
  std::int32_t pauseEvery = 0;
  bool pauseWhenFinished = false;
  // Tells text from binary files when no format matched ("/u" turns it off).
  bool textDetection = true;
  // Names a text's kind (its language, or data or markup format) when its bytes make it sure;
  // off, texts keep the plain "Text file" results.
  bool textKinds = true;
  // Threads that identify files; 1: one file at a time; 0 or less: as many as suit the machine.
  std::int32_t scanThreads = 0;
  OutputFormat outputFormat = OutputFormat::text;
  // Used by the text output; the records carry the text and the MIME type side by side.
  ResultContent resultContent = ResultContent::text;
  // Files naming further paths to identify ("/@"), in command-line order; "-" is standard input.
  std::vector<std::string> fileLists;
  // Text lines name each file by the path it was reached by, not by its name under a
  // "-- scanning" line; control bytes in redirected lines are escaped, and a file that cannot be
  // opened is named with the reason on standard error instead of a line.
  bool namesByPath = false;
  // Text lines hold the result text alone.
  bool brief = false;
  // Text lines that show the result text follow it with the result's detail ("/v").
  bool showDetail = false;

  // Every field takes part, so a switch whose rule stops setting its field fails the table test.
  bool operator==(const ScanOptions&) const = default;
};

// Whether the output is records for a program, which leave standard output to the records alone.
inline bool writesRecords(const ScanOptions& options) {
  return options.outputFormat != OutputFormat::text;
}

// Whether any result the run writes can show a text's charset: the records, and the MIME type
// with its parameters.
inline bool showsCharset(const ScanOptions& options) {
  return writesRecords(options) || options.resultContent == ResultContent::mimeWithParameters;
}

// Whether any result the run writes can show a result's detail: the JSON records, and text lines
// of the result text when asked for. The CSV columns have no place for it.
inline bool showsDetail(const ScanOptions& options) {
  if (options.outputFormat == OutputFormat::json) return true;
  return options.outputFormat == OutputFormat::text && options.showDetail &&
         options.resultContent == ResultContent::text;
}

}  // namespace zeph
