#include "patterns/pattern_compiler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "formats/datafile.h"
#include "patterns/property_line.h"
#include "patterns/text_rules.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zeph {

namespace {

// One file's compilation: the format it has open. An included file starts without one, and the
// includer's open format waits until the included file is done.
struct FileCompilation {
  FormatDatabase& database;
  std::unique_ptr<FormatRecord> openFormat;
};

enum class LineOutcome { next, stopFile };

void writeDiagnostic(FormatDatabase& database, std::string_view kind, std::string_view message) {
  if (database.diagnostics == nullptr) return;
  std::string_view name;
  int lineNumber = 0;
  if (!database.includeStack.empty()) {
    name = database.includeStack.back().name;
    lineNumber = database.includeStack.back().lineNumber;
  }
  *database.diagnostics << name << '(' << lineNumber << "): " << kind << ": " << message << '\n';
  database.diagnostics->flush();
}

// Reads up to the next LF (a CR right before it belongs to the line end). Characters beyond the
// limit are consumed and dropped; returns whether there were any.
bool readBoundedLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool tooLong = false;
  bool anything = false;
  for (;;) {
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(anything ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      break;
    }
    anything = true;
    if (c == '\n') break;
    if (c == '\r' && buffer->sgetc() == '\n') continue;
    if (line.size() < kMaxLineLength) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  return tooLong;
}

// Removes leading whitespace, a comment (";" outside double quotes) and trailing whitespace.
void keepSignificantPart(std::string& line) {
  std::string_view text = trimPatternSpaceFront(line);
  bool quoted = false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '"') {
      quoted = !quoted;
    } else if (text[index] == ';' && !quoted) {
      text = text.substr(0, index);
      break;
    }
  }
  text = trimPatternSpaceBack(text);
  line = std::string(text);
}

// The smallest power of two that holds `size`, at least `minimum`.
void roundBufferSize(std::uint32_t& size, std::uint32_t minimum) {
  if (size <= minimum) {
    size = minimum;
  } else if (size <= (std::uint32_t{1} << 31)) {
    size = std::bit_ceil(size);
  }
}

// A C-library decimal read ("12", " -3", "0x0E" as 0), kept to its low 16 bits.
std::int16_t parseAttribute(std::string_view text) {
  text = trimPatternSpaceFront(text);
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = (value * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFF;
  }
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

LineOutcome declarationLine(FileCompilation& file, std::string_view line) {
  FormatDatabase& database = file.database;
  if (line.back() != ']') {
    report(database, CompilerMessage::declarationSyntax);
    return LineOutcome::stopFile;
  }
  if (file.openFormat) closeFormat(database, std::move(file.openFormat));
  std::string_view name = line.substr(1, line.size() - 2);
  auto group = static_cast<std::uint8_t>(database.currentGroup);
  file.openFormat = std::make_unique<FormatRecord>(name, "", group);
  file.openFormat->inLastList = database.inLastSection;
  if (name.empty()) {
    report(database, CompilerMessage::emptyFormatName);
  } else if (name.size() >= kFormatNameSize) {
    report(database, CompilerMessage::formatNameTruncated);
  }
  return LineOutcome::next;
}

LineOutcome includeDirective(FileCompilation& file, std::string_view parameter) {
  if (parameter.size() < 2 || parameter.front() != '"' || parameter.back() != '"') {
    report(file.database, CompilerMessage::syntaxError);
    return LineOutcome::next;
  }
  std::string name(parameter.substr(1, parameter.size() - 2));
  if (name.size() > kMaxIncludeNameLength) {
    report(file.database, CompilerMessage::fileNameTooLong);
    return LineOutcome::next;
  }
  // The system would open the file named by the bytes before the NUL, and the datafile could
  // never record the name: every later run would recompile.
  if (name.find('\0') != std::string::npos) {
    report(file.database, CompilerMessage::nulInFileName);
    return LineOutcome::next;
  }
  if (file.database.includeStack.size() >= kMaxIncludeDepth) {
    report(file.database, CompilerMessage::includeTooDeep);
    return LineOutcome::next;
  }
  return compilePatternFile(file.database, name) ? LineOutcome::next : LineOutcome::stopFile;
}

LineOutcome optionalDirective(FileCompilation& file, std::string_view) {
  if (!file.openFormat) {
    report(file.database, CompilerMessage::declarationExpected);
    return LineOutcome::next;
  }
  FormatRecord& format = *file.openFormat;
  // While the format is open, optionalCount holds the pattern count at its last "#optional".
  if (format.optionalCount != 0) report(file.database, CompilerMessage::moreThanOneOptional);
  if (format.patternCount == 0) {
    report(file.database, CompilerMessage::patternBeforeOptional);
  } else {
    format.optionalCount = format.patternCount;
  }
  return LineOutcome::next;
}

LineOutcome formatGroupDirective(FileCompilation& file, std::string_view parameter) {
  FormatDatabase& database = file.database;
  if (parameter.empty()) {
    database.currentGroup = 0;
    return LineOutcome::next;
  }
  std::string name(parameter);
  std::string rest;
  splitFirstWord(name, rest);
  std::int16_t attribute = rest.empty() ? kDefaultGroupAttribute : parseAttribute(rest);
  int index = database.findOrAddGroup(name, attribute);
  if (index < 0) {
    report(database, CompilerMessage::tooManyGroups);
  } else {
    database.currentGroup = static_cast<std::uint32_t>(index);
  }
  return LineOutcome::next;
}

LineOutcome lastStartDirective(FileCompilation& file, std::string_view) {
  if (file.database.inLastSection) report(file.database, CompilerMessage::nestedLastStart);
  file.database.inLastSection = true;
  return LineOutcome::next;
}

LineOutcome lastEndDirective(FileCompilation& file, std::string_view) {
  if (!file.database.inLastSection) report(file.database, CompilerMessage::lastEndWithoutLastStart);
  file.database.inLastSection = false;
  return LineOutcome::next;
}

LineOutcome stopDirective(FileCompilation&, std::string_view) {
  return LineOutcome::stopFile;
}

struct Directive {
  std::string_view word;
  LineOutcome (*run)(FileCompilation&, std::string_view parameter);
  bool takesParameter;
};

constexpr Directive kDirectives[] = {
    {"#include", includeDirective, true},          {"#optional", optionalDirective, false},
    {"#format_group", formatGroupDirective, true}, {"#last_start", lastStartDirective, false},
    {"#last_end", lastEndDirective, false},        {"#stop", stopDirective, false},
};

LineOutcome directiveLine(FileCompilation& file, std::string_view line) {
  std::string word(line);
  std::string parameter;
  splitFirstWord(word, parameter);
  const Directive* directive = nullptr;
  for (const Directive& candidate : kDirectives) {
    if (platform::equalsIgnoringAsciiCase(word, candidate.word)) directive = &candidate;
  }
  LineOutcome outcome = LineOutcome::next;
  if (directive == nullptr) {
    report(file.database, CompilerMessage::unknownDirective);
  } else {
    outcome = directive->run(file, parameter);
  }
  bool takesParameter = directive != nullptr && directive->takesParameter;
  if (!takesParameter && !parameter.empty())
    report(file.database, CompilerMessage::parameterIgnored);
  return outcome;
}

LineOutcome propertyLine(FileCompilation& file, std::string_view line) {
  if (!file.openFormat) {
    report(file.database, CompilerMessage::declarationExpected);
    return LineOutcome::stopFile;
  }
  if (auto message = compilerMessageFor(parsePropertyLine(*file.openFormat, line))) {
    report(file.database, *message);
  }
  return LineOutcome::next;
}

LineOutcome compileLine(FileCompilation& file, std::string_view line) {
  switch (line.front()) {
    case '[':
      return declarationLine(file, line);
    case '#':
      return directiveLine(file, line);
    default:
      return propertyLine(file, line);
  }
}

void finishFile(FileCompilation& file) {
  FormatDatabase& database = file.database;
  if (file.openFormat) closeFormat(database, std::move(file.openFormat));
  if (database.inLastSection) report(database, CompilerMessage::lastStartUnclosed);
  roundBufferSize(database.headBufferSize, kMinHeadBufferSize);
  roundBufferSize(database.tailBufferSize, kMinTailBufferSize);
  database.includeStack.pop_back();
}

}  // namespace

bool compilePatternFile(FormatDatabase& database, const std::string& name) {
  if (database.findSourceFile(name)) return true;
  std::string path = database.directory + name;
  // Taken before the open, so a name that fails to open is also recorded and never retried.
  FileTime time = 0;
  getLastWriteTime(path, time);
  database.addSourceFile(name, time);
  if (database.includeStack.empty()) {
    database.inLastSection = false;
    database.currentGroup = 0;
  }
  database.includeStack.push_back(IncludeFrame{name, 0, nullptr});
  std::optional<std::string> content = platform::readWholeFile(path);
  if (!content) {
    report(database, CompilerMessage::canNotOpenFile);
    database.includeStack.pop_back();
    return false;
  }
  database.includeStack.back().stream = std::make_unique<std::istringstream>(std::move(*content));
  FileCompilation file{database, nullptr};
  std::string line;
  while (readPatternLine(database, line)) {
    if (compileLine(file, line) == LineOutcome::stopFile) break;
  }
  finishFile(file);
  return true;
}

bool readPatternLine(FormatDatabase& database, std::string& line) {
  if (database.includeStack.empty()) return false;
  IncludeFrame& frame = database.includeStack.back();
  for (;;) {
    std::istream* in = frame.stream.get();
    if (in == nullptr || in->fail() || in->rdbuf() == nullptr) {
      if (in == nullptr || !in->eof()) report(database, CompilerMessage::ioError);
      return false;
    }
    bool tooLong = readBoundedLine(*in, line);
    ++frame.lineNumber;
    if (tooLong) report(database, CompilerMessage::lineTooLong);
    keepSignificantPart(line);
    if (!line.empty()) return true;
  }
}

void splitFirstWord(std::string& text, std::string& rest) {
  std::size_t start = 0;
  while (start < text.size() && isPatternBlank(text[start])) ++start;
  std::size_t blank = start;
  while (blank < text.size() && !isPatternBlank(text[blank])) ++blank;
  std::size_t restStart = blank;
  while (restStart < text.size() && isPatternBlank(text[restStart])) ++restStart;
  rest = text.substr(restStart);
  text = text.substr(start, blank - start);
}

void closeFormat(FormatDatabase& database, std::unique_ptr<FormatRecord> format) {
  if (!format) return;
  database.headBufferSize = std::max<std::uint32_t>(database.headBufferSize, format->headExtent);
  database.tailBufferSize = std::max<std::uint32_t>(database.tailBufferSize, format->tailExtent);
  if (format->patternCount == 0) report(database, CompilerMessage::noPatterns);
  if (format->extensionText().empty()) {
    report(database, CompilerMessage::emptyExtension);
  } else if (format->extension[0] == '!') {
    format->extension.fill('\0');
  }
  // Without "#optional" only the first pattern is required; 8-bit arithmetic on purpose.
  std::uint8_t mark = format->optionalCount;
  format->optionalCount = static_cast<std::uint8_t>(format->patternCount - (mark != 0 ? mark : 1));
  AnchorList list = AnchorList::start;
  if (format->inLastList) {
    list = AnchorList::last;
  } else if (format->tailExtent != 0) {
    list = AnchorList::end;
  }
  database.appendFormat(list, std::move(format));
}

void reportError(FormatDatabase& database, std::string_view message) {
  ++database.errorCount;
  writeDiagnostic(database, "error", message);
}

void reportWarning(FormatDatabase& database, std::string_view message) {
  ++database.warningCount;
  writeDiagnostic(database, "warning", message);
}

void report(FormatDatabase& database, CompilerMessage message) {
  CompilerMessageText text = compilerMessageText(message);
  if (text.kind == DiagnosticKind::error) {
    reportError(database, text.text);
  } else {
    reportWarning(database, text.text);
  }
}

}  // namespace zeph
