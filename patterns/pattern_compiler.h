#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "formats/format_database.h"
#include "patterns/diagnostics.h"

namespace zeph {

// Characters of a pattern-file line that are read; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxLineLength = 2047;
// Longest "#include" name: the datafile's file list stores names in at most 255 bytes.
inline constexpr std::size_t kMaxIncludeNameLength = 255;
// Files open at once through "#include", the first one included: each level holds its file's
// text and a stack frame, so a chain of includes must not grow without bound.
inline constexpr std::size_t kMaxIncludeDepth = 64;

// Compiles the pattern file `database.directory + name` and everything it includes into the
// database. A name already compiled is skipped. False only when the file cannot be opened; the
// compile's success is judged by `database.errorCount`.
bool compilePatternFile(FormatDatabase& database, const std::string& name);

// The next significant line of the innermost open file, without comment and surrounding
// whitespace. False at the end of the file or after a read failure ("IO error").
bool readPatternLine(FormatDatabase& database, std::string& line);

// Strips leading blanks from `text` and splits it at its first SPACE or TAB: `text` keeps the
// first word, `rest` receives the remainder without its leading blanks.
void splitFirstWord(std::string& text, std::string& rest);

// Checks a finished format, converts its "#optional" mark into `optionalCount` and files it.
void closeFormat(FormatDatabase& database, std::unique_ptr<FormatRecord> format);

// Writes one "name(line): error|warning: message" line for the innermost open file and counts
// it. Diagnostics are counted even without a stream, so a faulty compile is never taken for a
// good one.
void reportError(FormatDatabase& database, std::string_view message);
void reportWarning(FormatDatabase& database, std::string_view message);
void report(FormatDatabase& database, CompilerMessage message);

}  // namespace zeph
