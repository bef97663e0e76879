#include "identify/delimited_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "identify/text_classification.h"

namespace zeph {

namespace {

// Blanks a field of the first record may hold: a table's first record names its columns or holds
// data, where a line of prose split at its commas holds clauses of many words.
constexpr std::size_t kMostHeaderBlanks = 3;

// Records a table must hold: with two fields each, a short list of "word, word" lines is as
// likely prose or a poem as data, so it takes more of them.
constexpr std::size_t kMinRecords = 3;
constexpr std::size_t kMinRecordsOfTwoFields = 5;
// Records looked at; a table that keeps its shape this long keeps it, and the stage's cost stays
// bounded by it rather than by the bytes read.
constexpr std::size_t kMostRecords = 32;

// One record's reading: its field count, whether a field was empty, or a quoting error.
struct RecordRead {
  std::size_t fields = 1;
  bool emptyField = false;
  std::size_t mostBlanks = 0;  // in one field
  bool cut = false;            // the bytes ended inside the record
  bool openQuote = false;      // ... inside a quoted field
  bool bad = false;
};

class RecordReader {
 public:
  RecordReader(std::span<const std::uint8_t> text, std::uint8_t delimiter)
      : text_(text), delimiter_(delimiter) {}

  bool atEnd() const { return at_ == text_.size(); }

  RecordRead next() {
    RecordRead read;
    while (true) {
      std::optional<bool> field = readField(read);
      if (!field || read.bad || read.cut) return read;
      if (!*field) return read;  // the record ended
      ++read.fields;
    }
  }

 private:
  // Reads one field and the byte after it: true when a delimiter follows (another field comes),
  // false at the record's end.
  std::optional<bool> readField(RecordRead& read) {
    if (at_ < text_.size() && text_[at_] == '"') return quotedField(read);
    std::size_t from = at_;
    while (at_ < text_.size()) {
      std::uint8_t byte = text_[at_];
      if (byte == delimiter_ || byte == '\n' || byte == '\r') break;
      // A quote inside an unquoted field breaks the rule; code and prose have them there. A byte
      // that is not text is no table's.
      if (byte == '"' || !isTextByte(byte)) {
        read.bad = true;
        return std::nullopt;
      }
      ++at_;
    }
    if (at_ == from) read.emptyField = true;
    noteBlanks(read, from);
    return fieldEnd(read);
  }

  void noteBlanks(RecordRead& read, std::size_t from) const {
    std::size_t blanks = 0;
    for (std::size_t at = from; at < at_; ++at) blanks += text_[at] == ' ';
    read.mostBlanks = std::max(read.mostBlanks, blanks);
  }

  std::optional<bool> quotedField(RecordRead& read) {
    std::size_t from = at_;
    ++at_;
    while (true) {
      if (at_ == text_.size()) {
        read.cut = true;
        read.openQuote = true;
        return std::nullopt;
      }
      if (text_[at_++] != '"') continue;
      if (at_ < text_.size() && text_[at_] == '"') {
        ++at_;
        continue;
      }
      break;
    }
    if (at_ < text_.size() && text_[at_] != delimiter_ && text_[at_] != '\n' &&
        text_[at_] != '\r') {
      read.bad = true;
      return std::nullopt;
    }
    noteBlanks(read, from);
    return fieldEnd(read);
  }

  std::optional<bool> fieldEnd(RecordRead& read) {
    if (at_ == text_.size()) {
      read.cut = true;
      return false;
    }
    std::uint8_t byte = text_[at_++];
    if (byte == delimiter_) return true;
    if (byte == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
    return false;
  }

  std::span<const std::uint8_t> text_;
  std::uint8_t delimiter_;
  std::size_t at_ = 0;
};

// Whether `delimiter` comes before the end of `firstLine` (up to its newline) and any carriage
// return in it. A table's first record holds two fields at least; unless a quoted field opens it
// (one may hold a line end), the delimiter between them is on the first line. Most texts are no
// table, and this look is cheaper than reading the record.
bool mayOpenTable(std::span<const std::uint8_t> firstLine, std::uint8_t delimiter) {
  if (!firstLine.empty() && firstLine.front() == '"') return true;
  const auto* found =
      static_cast<const std::uint8_t*>(std::memchr(firstLine.data(), delimiter, firstLine.size()));
  if (found == nullptr) return false;
  return std::memchr(firstLine.data(), '\r', found - firstLine.data()) == nullptr;
}

bool isTable(std::span<const std::uint8_t> text, bool whole, std::uint8_t delimiter) {
  RecordReader reader(text, delimiter);
  std::size_t fields = 0;
  std::size_t records = 0;
  while (!reader.atEnd() && records < kMostRecords) {
    RecordRead read = reader.next();
    if (read.bad || (read.openQuote && whole)) return false;
    // The last record of a whole file need not end with a line end.
    if (read.cut && !whole) break;
    if (records == 0) {
      if (read.fields < 2 || read.emptyField || read.mostBlanks > kMostHeaderBlanks) return false;
      fields = read.fields;
    } else if (read.fields != fields) {
      return false;
    }
    ++records;
  }
  return records >= (fields == 2 ? kMinRecordsOfTwoFields : kMinRecords);
}

}  // namespace

TableDelimiter tableDelimiter(std::span<const std::uint8_t> text, bool whole) {
  // Tabs first: a TSV file's fields may hold commas, a CSV file's rarely hold tabs.
  constexpr std::array<std::pair<std::uint8_t, TableDelimiter>, 3> kDelimiters{{
      {'\t', TableDelimiter::tab},
      {',', TableDelimiter::comma},
      {';', TableDelimiter::semicolon},
  }};
  const void* newline = std::memchr(text.data(), '\n', text.size());
  std::span<const std::uint8_t> firstLine = text.first(
      newline == nullptr ? text.size() : static_cast<const std::uint8_t*>(newline) - text.data());
  for (auto [byte, delimiter] : kDelimiters) {
    if (mayOpenTable(firstLine, byte) && isTable(text, whole, byte)) return delimiter;
  }
  return TableDelimiter::none;
}

}  // namespace zeph
