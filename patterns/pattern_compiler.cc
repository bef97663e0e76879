/*
 * Compiles pattern files into a FormatCatalogue and follows "#include" into nested files.
 * compileFile reads a whole file into memory, pushes an include frame for it, then takes its
 * significant lines one at a time and dispatches each by its first character: "[" declares a
 * format, "#" runs a directive, and anything else is a property of the open format. A format stays
 * open until the next declaration or the end of its file, when closeFormat checks it, widens the
 * catalogue's head and tail buffer sizes and appends it to one of three lists. All nested files
 * share the include stack, the held-text budget, the current group and the last-section flag, and
 * every diagnostic is counted and tagged with the innermost file's name and line.
 */
#include "patterns/pattern_compiler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "formats/detail_property.h"
#include "formats/text_kind_property.h"
#include "formats/text_rules.h"
#include "patterns/property_line.h"
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zeph {

namespace {

// Reads up to the next LF (a CR right before it belongs to the line end). Characters beyond the
// limit are consumed and dropped; returns whether there were any.
bool readBoundedLine(std::istream& in, std::string& line) {
  // Cleared first, so nothing from the previous line survives when the input ends at once.
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool tooLong = false;
  bool anything = false;
  for (;;) {
    // Reading straight from the streambuf, one character at a time, keeps an overlong line from
    // growing `line` past kMaxLineLength.
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // A final line with no LF returns with only eofbit set, so it is still compiled; the next
      // call reads nothing, adds failbit, and readPatternLine then ends the file without an IO
      // error.
      in.setstate(anything ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      break;
    }
    anything = true;
    if (c == '\n') break;
    // sgetc only peeks, so the LF is consumed on the next pass; a CR that is not followed by LF
    // stays in the line as content.
    if (c == '\r' && buffer->sgetc() == '\n') continue;
    // Characters past the limit set `tooLong` but are dropped, and reading goes on to the LF, so
    // the next line still starts at the right place.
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
    // Each double quote toggles the quoted state, so a ";" inside "..." stays part of a value
    // rather than starting a comment.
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
  // For instance, with a minimum of 4096, a size of 3000 becomes 4096 and 5000 becomes 8192; sizes
  // above 2^31 are left as they are, because no 32-bit power of two could hold them.
  if (size <= minimum) {
    size = minimum;
  } else if (size <= (std::uint32_t{1} << 31)) {
    size = std::bit_ceil(size);
  }
}

}  // namespace

// For example, "main.pat(12): warning: empty format name".
std::string diagnosticLine(const CompilerDiagnostic& diagnostic) {
  std::string line(diagnostic.file);
  line.append("(").append(std::to_string(diagnostic.line)).append("): ");
  line.append(diagnostic.kind == DiagnosticKind::error ? "error" : "warning").append(": ");
  return line.append(diagnostic.message);
}

PatternCompiler::PatternCompiler(FormatCatalogue& catalogue, std::string directory,
                                 std::ostream* diagnostics)
    : catalogue_(catalogue), directory_(std::move(directory)) {
  // With no stream, diagnostics_ stays empty, and writeDiagnostic then drops each message,
  // although report still counts it.
  if (diagnostics == nullptr) return;
  diagnostics_ = [diagnostics](const CompilerDiagnostic& diagnostic) {
    *diagnostics << diagnosticLine(diagnostic) << '\n';
    // Flushed after every line, so each diagnostic appears as soon as it is reported.
    diagnostics->flush();
  };
}

PatternCompiler::PatternCompiler(FormatCatalogue& catalogue, std::string directory,
                                 DiagnosticSink sink)
    : catalogue_(catalogue), directory_(std::move(directory)), diagnostics_(std::move(sink)) {}

bool PatternCompiler::compileFile(const std::string& name) {
  // A name already recorded, whether it compiled or failed, is skipped and counts as success; this
  // also stops a file that includes itself under the same name from recursing.
  if (catalogue_.findSourceFile(name)) return true;
  std::string path = platform::inDirectory(directory_, name);
  // Taken before the open, so a name that fails to open is also recorded and never retried.
  catalogue_.addSourceFile(name, platform::lastWriteTime(path).value_or(0));
  std::string includeBase;
  // Only a top-level call resets the section flag and the group; nested files inherit both, and a
  // "#format_group" inside an include stays in force for its includer afterwards.
  if (includeStack_.empty()) {
    inLastSection_ = false;
    currentGroup_ = 0;
    // An absolute top-level name makes its directory the base for every include below it;
    // "/etc/p/main.pat" gives "/etc/p/".
    if (name.starts_with('/')) includeBase = name.substr(0, name.rfind('/') + 1);
  } else {
    includeBase = includeStack_.back().includeBase;
  }
  includeStack_.push_back(IncludeFrame{name, std::move(includeBase), 0, nullptr});
  // A failed open pops the frame and returns false, which makes includeDirective stop the
  // including file.
  if (!openFrameText(path)) {
    includeStack_.pop_back();
    return false;
  }
  OpenFormat open;
  std::string line;
  while (readPatternLine(line)) {
    // stopFile ends only this file, and finishFile still closes its open format.
    if (compileLine(open, line) == LineOutcome::stopFile) break;
  }
  finishFile(open);
  return true;
}

// Reads the innermost frame's file into its stream, within what the open files leave of
// kMaxPatternTextHeld; reports why when it cannot.
bool PatternCompiler::openFrameText(const std::string& path) {
  // The budget is shared by every file on the include stack; an outer file of 40 MiB leaves 24 MiB
  // for the files it includes.
  platform::WholeFile file = platform::readWholeFile(path, kMaxPatternTextHeld - heldText_);
  switch (file.outcome) {
    case platform::WholeFileRead::unreadable:
      report(CompilerMessage::canNotOpenFile);
      return false;
    case platform::WholeFileRead::tooLarge:
      report(CompilerMessage::fileTooLarge);
      return false;
    case platform::WholeFileRead::read:
      break;
  }
  IncludeFrame& frame = includeStack_.back();
  frame.textSize = file.content.size();
  // Given back in finishFile when this frame is popped.
  heldText_ += frame.textSize;
  frame.stream = std::make_unique<std::istringstream>(std::move(file.content));
  return true;
}

// The next significant line of the innermost open file, without comment and surrounding
// whitespace. False at the end of the file or after a read failure ("IO error").
bool PatternCompiler::readPatternLine(std::string& line) {
  if (includeStack_.empty()) return false;
  IncludeFrame& frame = includeStack_.back();
  for (;;) {
    std::istream* in = frame.stream.get();
    // A missing stream, or a failed one, ends the file; only a failure not caused by reaching the
    // end is reported as an IO error.
    if (in == nullptr || in->fail() || in->rdbuf() == nullptr) {
      if (in == nullptr || !in->eof()) report(CompilerMessage::ioError);
      return false;
    }
    bool tooLong = readBoundedLine(*in, line);
    // Counts every physical line, blank and comment lines included, so diagnostics name the true
    // line.
    ++frame.lineNumber;
    // The line is still compiled from its first kMaxLineLength characters.
    if (tooLong) report(CompilerMessage::lineTooLong);
    keepSignificantPart(line);
    if (!line.empty()) return true;
  }
}

PatternCompiler::LineOutcome PatternCompiler::compileLine(OpenFormat& open, std::string_view line) {
  // readPatternLine only returns non-empty lines, so front() is valid here.
  switch (line.front()) {
    case '[':
      return declarationLine(open, line);
    case '#':
      return directiveLine(open, line);
    default:
      return propertyLine(open, line);
  }
}

PatternCompiler::LineOutcome PatternCompiler::declarationLine(OpenFormat& open,
                                                              std::string_view line) {
  // A malformed declaration abandons the rest of the file.
  if (line.back() != ']') {
    report(CompilerMessage::declarationSyntax);
    return LineOutcome::stopFile;
  }
  if (open) closeFormat(std::move(open));
  // The format's line is kept for the places_ callback; mimeLine stays 0 until a property line
  // sets a MIME type.
  includeStack_.back().formatLine = includeStack_.back().lineNumber;
  includeStack_.back().mimeLine = 0;
  std::string_view name = line.substr(1, line.size() - 2);
  // The group is fixed when the format is declared, as an 8-bit index.
  open = {std::make_unique<FormatRecord>(name, "", static_cast<std::uint8_t>(currentGroup_))};
  // Taken now, so a "#last_start" or "#last_end" before the next declaration does not move this
  // format.
  open.record->inLastList = inLastSection_;
  if (name.empty()) {
    report(CompilerMessage::emptyFormatName);
  } else if (name.size() >= kFormatNameSize) {
    report(CompilerMessage::formatNameTruncated);
  }
  return LineOutcome::next;
}

// One directive: its word, the member function that runs it, and whether it may take a parameter.
struct PatternCompiler::Directive {
  std::string_view word;
  LineOutcome (PatternCompiler::*run)(OpenFormat& open, std::string_view parameter);
  bool takesParameter;
};

PatternCompiler::LineOutcome PatternCompiler::directiveLine(OpenFormat& open,
                                                            std::string_view line) {
  static constexpr Directive kDirectives[] = {
      {"#include", &PatternCompiler::includeDirective, true},
      {"#optional", &PatternCompiler::optionalDirective, false},
      {"#format_group", &PatternCompiler::formatGroupDirective, true},
      {"#last_start", &PatternCompiler::lastStartDirective, false},
      {"#last_end", &PatternCompiler::lastEndDirective, false},
      {"#stop", &PatternCompiler::stopDirective, false},
  };
  std::string word(line);
  std::string parameter;
  splitFirstWord(word, parameter);
  const Directive* directive = nullptr;
  for (const Directive& candidate : kDirectives) {
    // Matched without regard to ASCII case, so "#INCLUDE" works as well.
    if (platform::equalsIgnoringAsciiCase(word, candidate.word)) directive = &candidate;
  }
  LineOutcome outcome = LineOutcome::next;
  if (directive == nullptr) {
    report(CompilerMessage::unknownDirective);
  } else {
    outcome = (this->*directive->run)(open, parameter);
  }
  bool takesParameter = directive != nullptr && directive->takesParameter;
  // A directive that takes no parameter still runs before the warning; an unknown directive with a
  // parameter reports both unknownDirective and parameterIgnored.
  if (!takesParameter && !parameter.empty()) report(CompilerMessage::parameterIgnored);
  return outcome;
}

PatternCompiler::LineOutcome PatternCompiler::propertyLine(OpenFormat& open,
                                                           std::string_view line) {
  // A property line before any declaration stops the file.
  if (!open) {
    report(CompilerMessage::declarationExpected);
    return LineOutcome::stopFile;
  }
  // Taken before parsing, so that mimeLine records only the line that first sets a MIME type.
  bool mimeDeclared = !open.record->mime.empty();
  if (auto text = propertyMessageText(parsePropertyLine(*open.record, line))) report(*text);
  IncludeFrame& frame = includeStack_.back();
  if (!mimeDeclared && !open.record->mime.empty()) frame.mimeLine = frame.lineNumber;
  return LineOutcome::next;
}

PatternCompiler::LineOutcome PatternCompiler::includeDirective(OpenFormat&,
                                                               std::string_view parameter) {
  // The name must be in double quotes, as in "a.pat"; a lone quote is too short.
  if (parameter.size() < 2 || parameter.front() != '"' || parameter.back() != '"') {
    report(CompilerMessage::syntaxError);
    return LineOutcome::next;
  }
  std::string name(parameter.substr(1, parameter.size() - 2));
  if (name.size() > kMaxFileNameLength) {
    report(CompilerMessage::fileNameTooLong);
    return LineOutcome::next;
  }
  // The system would open the file named by the bytes before the NUL, and the datafile could
  // never record the name: every later run would recompile.
  if (name.find('\0') != std::string::npos) {
    report(CompilerMessage::nulInFileName);
    return LineOutcome::next;
  }
  // The top-level file counts as one level of depth.
  if (includeStack_.size() >= kMaxIncludeDepth) {
    report(CompilerMessage::includeTooDeep);
    return LineOutcome::next;
  }
  // Resolved against the base inherited from the top-level file rather than the including file's
  // directory; a file that cannot be opened stops the file that includes it.
  return compileFile(platform::inDirectory(includeStack_.back().includeBase, name))
             ? LineOutcome::next
             : LineOutcome::stopFile;
}

PatternCompiler::LineOutcome PatternCompiler::optionalDirective(OpenFormat& open,
                                                                std::string_view) {
  // Unlike a stray property line, this does not stop the file.
  if (!open) {
    report(CompilerMessage::declarationExpected);
    return LineOutcome::next;
  }
  // A second "#optional" warns and then moves the mark to the current pattern count.
  if (open.optionalSeenAt != 0) report(CompilerMessage::moreThanOneOptional);
  if (open.record->patternCount == 0) {
    report(CompilerMessage::patternBeforeOptional);
  } else {
    // Stores how many patterns came before it: two patterns, then "#optional", in a format of five
    // patterns makes three of them optional.
    open.optionalSeenAt = open.record->patternCount;
  }
  return LineOutcome::next;
}

PatternCompiler::LineOutcome PatternCompiler::formatGroupDirective(OpenFormat&,
                                                                   std::string_view parameter) {
  // A "#format_group" with no parameter returns to group 0.
  if (parameter.empty()) {
    currentGroup_ = 0;
    return LineOutcome::next;
  }
  std::string name(parameter);
  std::string rest;
  splitFirstWord(name, rest);
  std::int16_t attribute =
      rest.empty() ? kDefaultGroupAttribute : platform::readGroupAttribute(rest);
  int index = catalogue_.findOrAddGroup(name, attribute);
  // A negative index means no group could be added, and the current group stays as it was.
  if (index < 0) {
    report(CompilerMessage::tooManyGroups);
  } else {
    currentGroup_ = static_cast<std::uint32_t>(index);
  }
  return LineOutcome::next;
}

PatternCompiler::LineOutcome PatternCompiler::lastStartDirective(OpenFormat&, std::string_view) {
  // Nesting only warns, and one "#last_end" closes the section.
  if (inLastSection_) report(CompilerMessage::nestedLastStart);
  inLastSection_ = true;
  return LineOutcome::next;
}

PatternCompiler::LineOutcome PatternCompiler::lastEndDirective(OpenFormat&, std::string_view) {
  if (!inLastSection_) report(CompilerMessage::lastEndWithoutLastStart);
  inLastSection_ = false;
  return LineOutcome::next;
}

PatternCompiler::LineOutcome PatternCompiler::stopDirective(OpenFormat&, std::string_view) {
  return LineOutcome::stopFile;
}

void PatternCompiler::finishFile(OpenFormat& open) {
  if (open) closeFormat(std::move(open));
  // The section flag is shared, so an included file that ends inside a section gives this warning
  // for that file.
  if (inLastSection_) report(CompilerMessage::lastStartUnclosed);
  // Rounded after every file, so the sizes are powers of two between files.
  roundBufferSize(catalogue_.headBufferSize, kMinHeadBufferSize);
  roundBufferSize(catalogue_.tailBufferSize, kMinTailBufferSize);
  heldText_ -= includeStack_.back().textSize;
  includeStack_.pop_back();
}

// Checks a finished format, turns where its "#optional" was seen into `optionalCount` and files
// it.
void PatternCompiler::closeFormat(OpenFormat open) {
  std::unique_ptr<FormatRecord> format = std::move(open.record);
  catalogue_.headBufferSize =
      std::max<std::uint32_t>(catalogue_.headBufferSize, format->headExtent);
  catalogue_.tailBufferSize =
      std::max<std::uint32_t>(catalogue_.tailBufferSize, format->tailExtent);
  // The buffers hold what detail fields read too, though the format's extents, which decide
  // whether a file can match at all, do not grow for them.
  DetailReach reach = detailReach(format->properties);
  catalogue_.headBufferSize = std::max(catalogue_.headBufferSize, reach.head);
  catalogue_.tailBufferSize = std::max(catalogue_.tailBufferSize, reach.tail);
  // A text kind needs no patterns: the text-kind stage names it from the bytes of a text.
  bool kindOnly = isTextKindOnly(*format);
  if (format->patternCount == 0 && !kindOnly) report(CompilerMessage::noPatterns);
  // An extension that starts with "!" is cleared to all NULs and is not reported as empty.
  if (format->extensionText().empty()) {
    report(CompilerMessage::emptyExtension);
  } else if (format->extension[0] == '!') {
    format->extension.fill('\0');
  }
  // Without "#optional" only the first pattern is required; 8-bit arithmetic on purpose.
  std::uint8_t mark = open.optionalSeenAt != 0 || kindOnly ? open.optionalSeenAt : 1;
  // A format with no patterns that is not kind-only gets 0 - 1, which wraps to 255; four patterns
  // and no "#optional" give 3.
  format->optionalCount = static_cast<std::uint8_t>(format->patternCount - mark);
  // The last section takes precedence; otherwise a format that reads from the end of a file goes
  // to the end list, and any other format to the start list.
  AnchorList list = AnchorList::start;
  if (format->inLastList) {
    list = AnchorList::last;
  } else if (format->tailExtent != 0) {
    list = AnchorList::end;
  }
  // Taken before the move, since handing over the unique_ptr does not move the record itself.
  const FormatRecord& filed = *format;
  catalogue_.appendFormat(list, std::move(format));
  if (places_) {
    const IncludeFrame& frame = includeStack_.back();
    places_(filed, FormatPlace{frame.name, frame.formatLine, frame.mimeLine});
  }
}

// Writes one "name(line): error|warning: message" line for the innermost open file and counts it.
void PatternCompiler::report(CompilerMessage message) {
  report(compilerMessageText(message));
}

void PatternCompiler::report(CompilerMessageText text) {
  bool error = text.kind == DiagnosticKind::error;
  // Counted even when there is no sink to write to.
  ++(error ? errorCount_ : warningCount_);
  writeDiagnostic(text.kind, text.text);
}

void PatternCompiler::writeDiagnostic(DiagnosticKind kind, std::string_view message) {
  if (!diagnostics_) return;
  CompilerDiagnostic diagnostic{{}, 0, kind, message};
  if (!includeStack_.empty()) {
    diagnostic.file = includeStack_.back().name;
    diagnostic.line = includeStack_.back().lineNumber;
  }
  diagnostics_(diagnostic);
}

void splitFirstWord(std::string& text, std::string& rest) {
  // Skips leading blanks, takes the first word, then skips the blanks after it; "#format_group
  // pics 3" gives "#format_group" and "pics 3".
  std::size_t start = 0;
  while (start < text.size() && isPatternBlank(text[start])) ++start;
  std::size_t blank = start;
  while (blank < text.size() && !isPatternBlank(text[blank])) ++blank;
  std::size_t restStart = blank;
  while (restStart < text.size() && isPatternBlank(text[restStart])) ++restStart;
  rest = text.substr(restStart);
  text = text.substr(start, blank - start);
}

}  // namespace zeph
