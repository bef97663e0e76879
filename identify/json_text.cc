#include "identify/json_text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zeph {

namespace {

// Nesting deeper than this is not data anyone writes by hand or by program; such a text is
// left plain rather than followed with an unbounded stack.
constexpr std::size_t kMaxDepth = 512;

enum class Step : std::uint8_t { ok, cut, bad };

// What the reader expects next inside a container.
enum class Expect : std::uint8_t { valueOrClose, value, keyOrClose, key, colon, commaOrClose };

// A strict reader of one JSON object or array over a byte range. The containers it is inside are
// a stack of bits (set for an object), so that no byte of input costs an allocation.
class JsonReader {
 public:
  explicit JsonReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Reads one object or array from the current place; `cut` when the bytes end inside it.
  Step container();
  // Skips blanks, line ends among them when `newlines`.
  void skipSpace(bool newlines);
  bool atEnd() const { return at_ == bytes_.size(); }
  std::uint8_t current() const { return bytes_[at_]; }

 private:
  Step member(Expect& expect);
  Step scalar();
  Step string();
  Step number();
  Step literal();
  bool open();
  Expect close();

  bool inObject() const { return (stack_[(depth_ - 1) / 64] >> ((depth_ - 1) % 64) & 1) != 0; }
  std::uint8_t closer() const { return inObject() ? '}' : ']'; }
  Expect firstExpect() const { return inObject() ? Expect::keyOrClose : Expect::valueOrClose; }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
  std::array<std::uint64_t, kMaxDepth / 64> stack_{};
};

bool isSpace(std::uint8_t byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool isDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

bool isHexDigit(std::uint8_t byte) {
  return isDigit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

void JsonReader::skipSpace(bool newlines) {
  while (at_ < bytes_.size() && isSpace(bytes_[at_]) &&
         (newlines || (bytes_[at_] != '\n' && bytes_[at_] != '\r'))) {
    ++at_;
  }
}

// Bytes a string holds as they are: all but the quote, the backslash and control bytes. Most of
// a string is such bytes, skipped without a closer look.
constexpr std::array<bool, 256> buildPlainStringBytes() {
  std::array<bool, 256> plain{};
  for (std::size_t byte = 0x20; byte < plain.size(); ++byte) plain[byte] = true;
  plain['"'] = false;
  plain['\\'] = false;
  return plain;
}

constexpr std::array<bool, 256> kPlainStringBytes = buildPlainStringBytes();

Step JsonReader::string() {
  ++at_;  // the opening quote
  while (at_ < bytes_.size()) {
    while (at_ < bytes_.size() && kPlainStringBytes[bytes_[at_]]) ++at_;
    if (at_ == bytes_.size()) break;
    std::uint8_t byte = bytes_[at_++];
    if (byte == '"') return Step::ok;
    if (byte < 0x20) return Step::bad;
    if (byte != '\\') continue;
    if (at_ == bytes_.size()) return Step::cut;
    std::uint8_t escaped = bytes_[at_++];
    if (escaped == 'u') {
      for (int digit = 0; digit < 4; ++digit, ++at_) {
        if (at_ == bytes_.size()) return Step::cut;
        if (!isHexDigit(bytes_[at_])) return Step::bad;
      }
    } else if (std::string_view("\"\\/bfnrt").find(static_cast<char>(escaped)) ==
               std::string_view::npos) {
      return Step::bad;
    }
  }
  return Step::cut;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, always inside a container, so bytes
// that end right after digits may have held more of them.
Step JsonReader::number() {
  auto digits = [this]() {
    std::size_t from = at_;
    while (at_ < bytes_.size() && isDigit(bytes_[at_])) ++at_;
    return at_ - from;
  };
  if (bytes_[at_] == '-') ++at_;
  if (at_ < bytes_.size() && bytes_[at_] == '0') {
    ++at_;
  } else if (digits() == 0) {
    return at_ == bytes_.size() ? Step::cut : Step::bad;
  }
  if (at_ < bytes_.size() && bytes_[at_] == '.') {
    ++at_;
    if (digits() == 0) return at_ == bytes_.size() ? Step::cut : Step::bad;
  }
  if (at_ < bytes_.size() && (bytes_[at_] == 'e' || bytes_[at_] == 'E')) {
    ++at_;
    if (at_ < bytes_.size() && (bytes_[at_] == '+' || bytes_[at_] == '-')) ++at_;
    if (digits() == 0) return at_ == bytes_.size() ? Step::cut : Step::bad;
  }
  return at_ == bytes_.size() ? Step::cut : Step::ok;
}

Step JsonReader::literal() {
  for (std::string_view word : {"true", "false", "null"}) {
    if (bytes_[at_] != static_cast<std::uint8_t>(word[0])) continue;
    for (char letter : word) {
      if (at_ == bytes_.size()) return Step::cut;
      if (bytes_[at_++] != static_cast<std::uint8_t>(letter)) return Step::bad;
    }
    return Step::ok;
  }
  return Step::bad;
}

Step JsonReader::scalar() {
  std::uint8_t byte = bytes_[at_];
  if (byte == '"') return string();
  if (byte == '-' || isDigit(byte)) return number();
  return literal();
}

bool JsonReader::open() {
  if (depth_ == kMaxDepth) return false;
  std::uint64_t bit = std::uint64_t{1} << (depth_ % 64);
  if (bytes_[at_++] == '{') {
    stack_[depth_ / 64] |= bit;
  } else {
    stack_[depth_ / 64] &= ~bit;
  }
  ++depth_;
  return true;
}

// Closes the innermost container; what comes next belongs to the one around it.
Expect JsonReader::close() {
  ++at_;
  --depth_;
  return Expect::commaOrClose;
}

// Reads what `expect` says comes next, and says what comes after it.
Step JsonReader::member(Expect& expect) {
  std::uint8_t byte = bytes_[at_];
  switch (expect) {
    case Expect::valueOrClose:
    case Expect::keyOrClose:
      if (byte == closer()) {
        expect = close();
        return Step::ok;
      }
      expect = expect == Expect::keyOrClose ? Expect::key : Expect::value;
      return member(expect);
    case Expect::key:
      expect = Expect::colon;
      return byte == '"' ? string() : Step::bad;
    case Expect::colon:
      ++at_;
      expect = Expect::value;
      return byte == ':' ? Step::ok : Step::bad;
    case Expect::value:
      if (byte == '{' || byte == '[') {
        if (!open()) return Step::bad;
        expect = firstExpect();
        return Step::ok;
      }
      expect = Expect::commaOrClose;
      return scalar();
    case Expect::commaOrClose:
      if (byte == closer()) {
        expect = close();
        return Step::ok;
      }
      ++at_;
      expect = inObject() ? Expect::key : Expect::value;
      return byte == ',' ? Step::ok : Step::bad;
  }
  return Step::bad;
}

Step JsonReader::container() {
  if (at_ == bytes_.size() || (bytes_[at_] != '{' && bytes_[at_] != '[') || !open()) {
    return Step::bad;
  }
  Expect expect = firstExpect();
  while (depth_ != 0) {
    skipSpace(true);
    if (at_ == bytes_.size()) return Step::cut;
    if (Step step = member(expect); step != Step::ok) return step;
  }
  return Step::ok;
}

// One object or array per line, each line ended; a cut file's last line is left out.
bool jsonLines(std::span<const std::uint8_t> text, bool whole) {
  std::size_t lines = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = from;
    while (end < text.size() && text[end] != '\n') ++end;
    if (end == text.size() && !whole) break;
    std::size_t length = end - from;
    // A DOS line end leaves its CR before the LF.
    if (length != 0 && text[end - 1] == '\r') --length;
    std::span<const std::uint8_t> line = text.subspan(from, length);
    JsonReader reader(line);
    reader.skipSpace(false);
    if (reader.container() != Step::ok) return false;
    reader.skipSpace(false);
    if (!reader.atEnd()) return false;
    ++lines;
    from = end + 1;
  }
  return lines >= 2;
}

}  // namespace

JsonShape jsonShape(std::span<const std::uint8_t> text, bool whole) {
  JsonReader reader(text);
  reader.skipSpace(true);
  if (reader.atEnd() || (reader.current() != '{' && reader.current() != '[')) {
    return JsonShape::none;
  }
  Step step = reader.container();
  if (step == Step::cut) return whole ? JsonShape::none : JsonShape::json;
  if (step == Step::bad) return JsonShape::none;
  reader.skipSpace(true);
  if (reader.atEnd()) return JsonShape::json;
  return jsonLines(text, whole) ? JsonShape::lines : JsonShape::none;
}

}  // namespace zeph
