#include "identify/rst_text.h"

#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "identify/text_lines.h"

namespace zeph {

namespace {

std::vector<std::string_view> wholeLines(std::string_view text, bool whole) {
  std::vector<std::string_view> lines;
  TextLines reader(text, whole);
  while (std::optional<std::string_view> line = reader.next()) lines.push_back(*line);
  return lines;
}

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
std::optional<std::size_t> firstTitle(const std::vector<std::string_view>& lines) {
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

bool adornedTitle(const std::vector<std::string_view>& lines, std::size_t at) {
  // An overline, the title, an underline of the same character.
  if (isAdornment(lines[at]) && at + 2 < lines.size()) {
    return !isBlankLine(lines[at + 1]) && lines[at + 2] == lines[at];
  }
  if (at + 1 >= lines.size() || !isAdornment(lines[at + 1])) return false;
  return lines[at + 1].size() >= lines[at].size();
}

}  // namespace

bool opensAsRestructuredText(std::span<const std::uint8_t> bytes, bool whole) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.find(".. ") == std::string_view::npos) return false;
  std::vector<std::string_view> lines = wholeLines(text, whole);
  std::optional<std::size_t> title = firstTitle(lines);
  if (!title || !adornedTitle(lines, *title)) return false;
  for (std::string_view line : lines) {
    if (isExplicitMarkup(line)) return true;
  }
  return false;
}

}  // namespace zeph
