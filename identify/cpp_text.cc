/*
 * Tells C++ text from other text by looking only at lines that open with one of a few lead bytes,
 * as TextLines lists them per lead, and at the file's first directive. Each read line can set two
 * flags, one for a C++-only construct and one for a quoted include, while any Markdown fence among
 * them ends the search with no answer. Once a C++ line is seen, the first directive decides
 * "c-header", and failing that a quoted include decides "cpp". The helpers below peel directives
 * apart by skipping spaces and tabs only, so a trailing '\r' stays part of a line.
 */
#include "identify/cpp_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>

#include "identify/text_lines.h"

namespace zeph {

namespace {

// The standard library's headers that only C++ has, by their names without ".h".
constexpr std::array<std::string_view, 72> kStandardHeaders{"algorithm",
                                                            "any",
                                                            "array",
                                                            "atomic",
                                                            "bitset",
                                                            "charconv",
                                                            "chrono",
                                                            "cinttypes",
                                                            "climits",
                                                            "cmath",
                                                            "compare",
                                                            "complex",
                                                            "concepts",
                                                            "condition_variable",
                                                            "cstdarg",
                                                            "cstddef",
                                                            "cstdint",
                                                            "cstdio",
                                                            "cstdlib",
                                                            "cstring",
                                                            "ctime",
                                                            "deque",
                                                            "exception",
                                                            "execution",
                                                            "filesystem",
                                                            "format",
                                                            "forward_list",
                                                            "fstream",
                                                            "functional",
                                                            "future",
                                                            "initializer_list",
                                                            "iomanip",
                                                            "ios",
                                                            "iosfwd",
                                                            "iostream",
                                                            "istream",
                                                            "iterator",
                                                            "limits",
                                                            "list",
                                                            "locale",
                                                            "map",
                                                            "memory",
                                                            "mutex",
                                                            "new",
                                                            "numbers",
                                                            "numeric",
                                                            "optional",
                                                            "ostream",
                                                            "queue",
                                                            "random",
                                                            "ranges",
                                                            "ratio",
                                                            "regex",
                                                            "set",
                                                            "shared_mutex",
                                                            "span",
                                                            "sstream",
                                                            "stack",
                                                            "stdexcept",
                                                            "streambuf",
                                                            "string",
                                                            "string_view",
                                                            "system_error",
                                                            "thread",
                                                            "tuple",
                                                            "type_traits",
                                                            "typeinfo",
                                                            "unordered_map",
                                                            "unordered_set",
                                                            "utility",
                                                            "variant",
                                                            "vector"};

// Only spaces and tabs are skipped; a '\r' or other whitespace stays.
std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The name a "#include <...>" line names, or nothing.
std::optional<std::string_view> includedName(std::string_view line) {
  // The '#' must be the very first byte, though blanks may follow it and precede '<'. For example
  // "#  include <vector>" gives "vector", while "#include <stdio.h>" gives "stdio.h", which the
  // header list lacks.
  if (!line.starts_with('#')) return std::nullopt;
  line = withoutBlanks(line.substr(1));
  if (!line.starts_with("include")) return std::nullopt;
  // Seven is the length of "include".
  line = withoutBlanks(line.substr(7));
  if (!line.starts_with('<')) return std::nullopt;
  std::size_t close = line.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  // The name runs from after '<' to the first '>'.
  return line.substr(1, close - 1);
}

bool isCppLine(std::string_view line) {
  // An include line is decided by its name alone: any bracketed header outside the list makes the
  // line not C++, with no other test tried.
  if (std::optional<std::string_view> name = includedName(line)) {
    return std::find(kStandardHeaders.begin(), kStandardHeaders.end(), *name) !=
           kStandardHeaders.end();
  }
  // These must start at the first byte, so an indented sample line does not count.
  if (line.starts_with("template<") || line.starts_with("template <") ||
      line.starts_with("using namespace ")) {
    return true;
  }
  // "namespace name {" or "namespace {", the brace on the same line.
  if (!line.starts_with("namespace ")) return false;
  // Ten is the length of "namespace ". The loop accepts letters, digits, '_' and ':', so
  // "namespace a::b {" counts, while "namespace x = y;" stops at '=' and fails.
  std::string_view rest = withoutBlanks(line.substr(10));
  std::size_t name = 0;
  while (name < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[name])) != 0 ||
                                rest[name] == '_' || rest[name] == ':')) {
    ++name;
  }
  return withoutBlanks(rest.substr(name)).starts_with('{');
}

std::string_view directive(std::string_view line) {
  // Expects the first non-blank byte to be '#', which it drops along with the blanks around it; "
  // # include" gives "include".
  return withoutBlanks(withoutBlanks(line).substr(1));
}

// What a line's directive names after `word`, when the line is "#word NAME".
std::optional<std::string_view> directiveName(std::string_view line, std::string_view word) {
  if (!withoutBlanks(line).starts_with('#')) return std::nullopt;
  std::string_view rest = directive(line);
  // A plain prefix test, so the word "if" also matches "#ifndef"; guardName asks for "ifndef"
  // first for that reason.
  if (!rest.starts_with(word)) return std::nullopt;
  rest = withoutBlanks(rest.substr(word.size()));
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\r') ++end;
  return end == 0 ? std::nullopt : std::optional(rest.substr(0, end));
}

// The name an include guard's first line tests: "#ifndef NAME" or "#if !defined(NAME)".
std::optional<std::string_view> guardName(std::string_view line) {
  if (std::optional<std::string_view> name = directiveName(line, "ifndef")) return name;
  std::optional<std::string_view> test = directiveName(line, "if");
  if (!test || !test->starts_with("!defined")) return std::nullopt;
  // Eight is the length of "!defined". "#if !defined(FOO_H)" gives "(FOO_H)", which is then
  // unwrapped to "FOO_H". "#if !defined (FOO_H)" yields nothing, because the directive's name ends
  // at the blank.
  std::string_view name = test->substr(8);
  if (name.starts_with('(') && name.ends_with(')')) name = name.substr(1, name.size() - 2);
  return name.empty() ? std::nullopt : std::optional(name);
}

// Whether the file's first directive is "#pragma once" or an include guard: "#ifndef NAME" or
// "#if !defined(NAME)" with "#define NAME" on the next line that is not blank.
bool opensAsHeader(const TextLines& lines) {
  for (std::size_t at = 0; at < lines.size(); ++at) {
    // Only the first '#'-led line is judged; every path inside the loop returns.
    if (lines.lead(at) != '#') continue;
    std::string_view line = lines[at];
    if (directive(line).starts_with("pragma") &&
        directiveName(line, "pragma") == std::optional<std::string_view>("once")) {
      return true;
    }
    std::optional<std::string_view> guard = guardName(line);
    if (!guard) return false;
    std::size_t next = at + 1;
    while (next < lines.size() && lines.content(next).empty()) ++next;
    // guard is set here, so the equality holds only when the next line defines that same name.
    return next < lines.size() && directiveName(lines[next], "define") == guard;
  }
  return false;
}

// Every line the rule reads is a directive, whose '#' may follow blanks, or begins with one of a
// few other bytes.
constexpr std::string_view kReadLeads = "#`tun";

// The leads besides '#' match the starts isCppLine and the fence test look for.
bool isRead(const TextLines& lines, std::size_t at, char lead) {
  // Of the directives, only an include counts.
  if (lead == '#') return directive(lines[at]).starts_with("include");
  // Other leads must be the line's very first byte, so an indented line is not read.
  return lines[at].front() == lead;
}

}  // namespace

std::optional<std::string_view> cppTextKind(const TextLines& lines) {
  bool cpp = false;
  bool includesOwnHeader = false;
  // Every read line counts alike, wherever it is.
  for (char lead : kReadLeads) {
    // Lines of one lead are walked from the last back; the order matters only in that a fence
    // returns at once.
    for (std::size_t at = lines.lastLeading(lead); at != TextLines::kNone;
         at = lines.previousLeading(at)) {
      if (!isRead(lines, at, lead)) continue;
      std::string_view line = lines[at];
      // A fence anywhere among the read lines wins, even after C++ lines were seen.
      if (line.starts_with("```")) return std::nullopt;
      cpp = cpp || isCppLine(line);
      includesOwnHeader =
          includesOwnHeader || directiveName(line, "include").value_or("").starts_with('"');
    }
  }
  if (!cpp) return std::nullopt;
  if (opensAsHeader(lines)) return "c-header";
  // Without a guard a file may still be a header (a fragment other headers include); a source
  // file includes its project's own headers by quoted names.
  if (includesOwnHeader) return "cpp";
  return std::nullopt;
}

}  // namespace zeph
