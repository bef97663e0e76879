#include "identify/rst_text.h"

#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zeph {

namespace {

bool isBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A line of one punctuation character, at least three times: a section adornment.
bool isAdornment(std::string_view line) {
  if (line.size() < 3 || std::ispunct(static_cast<unsigned char>(line.front())) == 0) return false;
  return line.find_first_not_of(line.front()) == std::string_view::npos;
}

// ".. name::" (a directive) or ".. _name:" (a target), at the start of a line.
bool isExplicitMarkup(std::string_view line) {
  if (!line.starts_with(".. ")) return false;
  std::string_view rest = line.substr(3);
  if (rest.starts_with('_')) return rest.find(':') != std::string_view::npos;
  std::size_t name = 0;
  while (name < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[name])) != 0 ||
                                rest[name] == '-' || rest[name] == ':')) {
    if (rest.substr(name).starts_with("::")) return name > 0;
    ++name;
  }
  return false;
}

// Where the first title line is: past blank lines, and explicit markup with its indented body.
std::optional<std::size_t> firstTitle(const TextLines& lines) {
  std::size_t at = 0;
  while (at < lines.size()) {
    std::string_view line = lines[at];
    bool indented = !line.empty() && (line.front() == ' ' || line.front() == '\t');
    if (isBlankLine(line) || line.starts_with("..") || indented) {
      ++at;
      continue;
    }
    return at;
  }
  return std::nullopt;
}

bool adornedTitle(const TextLines& lines, std::size_t at) {
  // An overline, the title, an underline of the same character.
  if (isAdornment(lines[at]) && at + 2 < lines.size()) {
    return !isBlankLine(lines[at + 1]) && lines[at + 2] == lines[at];
  }
  if (at + 1 >= lines.size() || !isAdornment(lines[at + 1])) return false;
  return lines[at + 1].size() >= lines[at].size();
}

bool hasExplicitMarkup(const TextLines& lines) {
  for (std::size_t at = lines.lastLeading('.'); at != TextLines::kNone;
       at = lines.previousLeading(at)) {
    if (isExplicitMarkup(lines[at])) return true;
  }
  return false;
}

}  // namespace

bool opensAsRestructuredText(const TextLines& lines) {
  // Explicit markup is rare and cheap to look for; most texts end the rule there.
  if (!hasExplicitMarkup(lines)) return false;
  std::optional<std::size_t> title = firstTitle(lines);
  return title && adornedTitle(lines, *title);
}

}  // namespace zeph
