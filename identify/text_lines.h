#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zeph {

// The lines of a text as read, one at a time, without their line ends ("\n" or "\r\n"). When
// the bytes are not the whole file, a last line without its newline is left out: the read may
// have cut it, and a rule must not judge half a line.
class TextLines {
 public:
  TextLines(std::string_view text, bool whole) : text_(text), whole_(whole) {}

  std::optional<std::string_view> next() {
    if (at_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos && !whole_) return std::nullopt;
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at_, end - at_);
    at_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  bool whole_;
  std::size_t at_ = 0;
};

}  // namespace zeph
