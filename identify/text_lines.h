#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace zeph {

// The lines of a text, found in one pass and then read by number, so that every rule that reads
// a text's lines shares that pass. A line is given without its line end ("\n" or "\r\n").
// When the bytes are not the whole file, a last line without its newline may be cut: the whole
// lines leave it out, as a rule must not judge half a line.
//
// Most rules read only the lines whose content begins with one of a few bytes (a '#', an 'e'),
// and code indents most of its lines: each line's lead, the byte its content begins with, is
// found in the same pass, and the whole lines of each lead are chained, so that a rule reads the
// few lines it wants without a look at the others.
class TextLines {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  TextLines(std::string_view text, bool whole);
  // The lines point into storage of their own.
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // The text the lines are of, as given.
  std::string_view text() const { return text_; }
  bool whole() const { return whole_; }
  // The number of whole lines.
  std::size_t size() const { return count_ - (cut_ ? 1 : 0); }
  // The number of lines with a last one the read may have cut.
  std::size_t sizeWithCutLine() const { return count_; }

  // Line `index`, a cut one too.
  std::string_view operator[](std::size_t index) const {
    return lineFrom(startOf(index), spans_[index].end);
  }
  // The text of lines `first` up to `last` (not included; `last` is past `first`), with the line
  // ends between them.
  std::string_view between(std::size_t first, std::size_t last) const {
    return text_.substr(startOf(first), spans_[last - 1].end - startOf(first));
  }
  // The line past the blanks (spaces and tabs) it begins with.
  std::string_view content(std::size_t index) const {
    return lineFrom(spans_[index].content, spans_[index].end);
  }
  // The byte the line's content begins with, or '\n' when the line is blank. A line that holds
  // only blanks before its "\r\n" leads with the carriage return.
  char lead(std::size_t index) const;

  // The last whole line whose lead is `lead`, or kNone. The rules that read lines by their lead
  // look for a line anywhere in the text, and take them from the last.
  std::size_t lastLeading(char lead) const {
    return afterLastOfLead_[static_cast<unsigned char>(lead)] - 1;
  }
  // The whole line before `index` whose lead is the same, or kNone.
  std::size_t previousLeading(std::size_t index) const {
    return spans_[index].afterPreviousOfLead - 1;
  }

 private:
  struct Span {
    std::size_t content;  // where the line's first byte that is not a blank is, or its end
    std::size_t end;      // where its newline is, or the text's end
    // The number of the whole line before with the same lead plus one, or 0 when there is
    // none: counted from one, so that no lead's chain needs its end marked before the pass.
    std::size_t afterPreviousOfLead;
  };

  // A head of a few KiB holds a few hundred lines; they fit here without an allocation, and
  // only a text of many more short lines moves them to the vector.
  static constexpr std::size_t kHeldSpans = 512;

  // Room in `moreSpans_` for as many spans again as those before `next`: where the next one
  // goes there, and where the room ends.
  std::pair<Span*, Span*> makeRoom(Span* next);
  // Takes the last line, which the read may have cut, out of its lead's chain.
  void leaveOutCutLine();
  std::size_t startOf(std::size_t index) const {
    return index == 0 ? 0 : spans_[index - 1].end + 1;
  }
  std::string_view lineFrom(std::size_t from, std::size_t end) const {
    std::string_view line(text_.data() + from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  std::string_view text_;
  bool whole_;
  bool cut_ = false;
  std::size_t count_ = 0;
  const Span* spans_ = nullptr;
  std::array<std::size_t, 256> afterLastOfLead_{};  // counted from one, as in `Span`
  std::array<Span, kHeldSpans> heldSpans_;
  std::vector<Span> moreSpans_;
};

}  // namespace zeph
