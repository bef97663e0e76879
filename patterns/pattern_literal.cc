/*
 * Turns a pattern literal into the byte and mask arrays of a PatternBody. parsePatternLiteral
 * stores the offset, refuses a size of 0 or above kMaxPatternBytes, and hands the text to a
 * LiteralEncoder. The encoder reads the text once, left to right: step dispatches each character
 * to quoted text, hex pairs, wildcards, fillers or alternative breaks, and each of these appends
 * into the fixed buffer_ and mask_ arrays. Every alternative must come to exactly the declared
 * size, so the bytes used are the size times the alternatives. The body is built only after the
 * last alternative passes checkAlternative; any earlier failure returns at once.
 */
#include "patterns/pattern_literal.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/text.h"

namespace zeph {

namespace {

// The encoded form's whole size, so that a wide run's conversion has the room it always had.
constexpr std::size_t kWorkingBufferSize = kPatternEncodingSize;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Called only on characters isHexDigit accepted: OR-ing 0x20 lowers 'A' to 'F' to 'a' to 'f', so
// 'B' and 'b' both give 11.
std::uint8_t hexValue(char c) {
  if (c <= '9') return static_cast<std::uint8_t>(c - '0');
  return static_cast<std::uint8_t>((c | 0x20) - 'a' + 10);
}

// Walks a literal once, left to right, encoding into a fixed buffer; nothing is allocated until
// the literal has been accepted.
class LiteralEncoder {
 public:
  LiteralEncoder(std::string_view literal, std::size_t size) : text_(literal), size_(size) {}

  PropertyResult encode(PatternRecord& slot);

 private:
  // Each of these returns nullopt to go on, or the outcome that ends the encoding.
  std::optional<PropertyResult> step();
  std::optional<PropertyResult> quoted();
  std::optional<PropertyResult> quotedRun();
  std::optional<PropertyResult> filler(bool zeros);
  std::optional<PropertyResult> hexPair();
  std::optional<PropertyResult> nextAlternative();
  std::optional<PropertyResult> checkAlternative() const;
  std::optional<PropertyResult> append(std::span<const std::uint8_t> bytes);
  std::optional<PropertyResult> appendRepeated(std::uint8_t byte, std::uint8_t mask,
                                               std::size_t count);

  std::size_t alternativeLength() const { return used_ - alternativeStart_; }
  bool atEnd() const { return position_ >= text_.size(); }

  std::string_view text_;
  std::size_t size_;
  std::size_t position_ = 0;
  std::array<std::uint8_t, kWorkingBufferSize> buffer_;
  // Parallel to buffer_: kCompareMask, or kAnyByteMask for a "??" wildcard.
  std::array<std::uint8_t, kWorkingBufferSize> mask_;
  // Bytes encoded so far over all alternatives, and where the next byte goes.
  std::size_t used_ = 0;
  std::size_t alternativeStart_ = 0;
  // Starts at 1: a literal without '|' is one alternative.
  std::size_t alternatives_ = 1;
  // Toggled by each 'L', so quoted text after it is written as UTF-16LE until the next 'L'.
  bool wideMode_ = false;
  // Set when a filler finds its alternative already full; the body is still built.
  bool fillerUnneeded_ = false;
  bool hasWildcard_ = false;
};

PropertyResult LiteralEncoder::encode(PatternRecord& slot) {
  if (text_.empty()) return PropertyResult::syntaxError;
  while (!atEnd()) {
    if (auto failure = step()) return *failure;
  }
  // Each '|' checks the alternative before it, so only the last one is checked here; a trailing
  // '|' leaves an empty alternative, which is a syntax error.
  if (auto failure = checkAlternative()) return *failure;
  PatternBody body(static_cast<std::uint16_t>(size_), static_cast<std::uint8_t>(alternatives_),
                   hasWildcard_);
  std::copy_n(buffer_.begin(), used_, body.bytes().begin());
  if (hasWildcard_) std::copy_n(mask_.begin(), used_, body.mask().begin());
  slot.body = std::move(body);
  return fillerUnneeded_ ? PropertyResult::unneededFiller : PropertyResult::accepted;
}

std::optional<PropertyResult> LiteralEncoder::step() {
  switch (text_[position_]) {
    case ' ':
    case '\t':
      ++position_;
      return std::nullopt;
    case '"':
      ++position_;
      return quoted();
    case 'L':
      wideMode_ = !wideMode_;
      ++position_;
      return std::nullopt;
    case '|':
      ++position_;
      return nextAlternative();
    case '+':
      return filler(false);
    case '-':
      return filler(true);
    default:
      return hexPair();
  }
}

std::optional<PropertyResult> LiteralEncoder::quoted() {
  while (!atEnd()) {
    if (text_[position_] != '"') {
      if (auto failure = quotedRun()) return failure;
      continue;
    }
    // A doubled quote is an escaped quote, not the end: "a""b" gives 61 22 62.
    bool doubled = position_ + 1 < text_.size() && text_[position_ + 1] == '"';
    if (!doubled) {
      ++position_;
      return std::nullopt;
    }
    position_ += 2;
    static constexpr std::uint8_t kQuote[] = {0x22, 0x00};
    if (auto failure = append(std::span(kQuote, wideMode_ ? 2 : 1))) return failure;
  }
  return PropertyResult::unclosedQuote;
}

std::optional<PropertyResult> LiteralEncoder::quotedRun() {
  // The run ends at the next quote or at the end of the text; find's npos is brought down to the
  // size.
  std::size_t end = std::min(text_.find('"', position_), text_.size());
  std::string_view run = text_.substr(position_, end - position_);
  position_ = end;
  if (!wideMode_) {
    return append({reinterpret_cast<const std::uint8_t*>(run.data()), run.size()});
  }
  // The conversion writes straight into buffer_ after the bytes already used. kMaxPatternBytes is
  // checked only afterwards, so a run that overshoots it ends as tooLarge just as noRoom does.
  std::size_t room = kWorkingBufferSize - kPatternEncodingHead - used_;
  std::size_t written = 0;
  switch (platform::utf8ToUtf16Le(run, std::span(buffer_).subspan(used_, room), written)) {
    case platform::Utf16Conversion::invalidText:
      return PropertyResult::conversionFailed;
    case platform::Utf16Conversion::noRoom:
      return PropertyResult::tooLarge;
    case platform::Utf16Conversion::converted:
      break;
  }
  std::fill_n(mask_.begin() + used_, written, kCompareMask);
  used_ += written;
  if (used_ > kMaxPatternBytes) return PropertyResult::tooLarge;
  return std::nullopt;
}

std::optional<PropertyResult> LiteralEncoder::filler(bool zeros) {
  std::size_t next = position_ + 1;
  bool endsAlternative = next >= text_.size() || text_[next] == '|';
  // A filler must end its alternative, and '+' needs a byte to repeat; '-' may make up a whole
  // alternative of zeros.
  if (!endsAlternative || (!zeros && alternativeLength() == 0)) return PropertyResult::syntaxError;
  position_ = next;
  if (alternativeLength() > size_) return PropertyResult::longerThanDeclared;
  // An alternative already at the declared size needs no filler: it stays accepted but is reported
  // as unneededFiller.
  if (alternativeLength() == size_) {
    fillerUnneeded_ = true;
    return std::nullopt;
  }
  // "+" repeats the last byte as written, so a wildcard repeats as a wildcard.
  std::uint8_t byte = zeros ? 0 : buffer_[used_ - 1];
  std::uint8_t mask = zeros ? kCompareMask : mask_[used_ - 1];
  // With size 4, "4142+" gives 41 42 42 42, and "41-" gives 41 00 00 00.
  return appendRepeated(byte, mask, size_ - alternativeLength());
}

std::optional<PropertyResult> LiteralEncoder::hexPair() {
  std::size_t next = position_ + 1;
  if (text_[position_] == '?' && next < text_.size() && text_[next] == '?') {
    position_ += 2;
    hasWildcard_ = true;
    return appendRepeated(0, kAnyByteMask, 1);
  }
  // A pair must be two adjacent hex digits: a lone "4", or "4 1", is a syntax error.
  if (!isHexDigit(text_[position_]) || next >= text_.size() || !isHexDigit(text_[next])) {
    return PropertyResult::syntaxError;
  }
  const std::uint8_t byte[] = {
      static_cast<std::uint8_t>((hexValue(text_[position_]) << 4) | hexValue(text_[next]))};
  position_ += 2;
  return append(byte);
}

std::optional<PropertyResult> LiteralEncoder::nextAlternative() {
  // The alternative just ended must be complete before another one begins.
  if (auto failure = checkAlternative()) return failure;
  if (alternatives_ == kMaxAlternatives) return PropertyResult::tooLarge;
  ++alternatives_;
  alternativeStart_ = used_;
  return std::nullopt;
}

std::optional<PropertyResult> LiteralEncoder::checkAlternative() const {
  if (alternativeLength() == 0) return PropertyResult::syntaxError;
  // Every alternative is exactly the declared size, so alternative k holds buffer bytes k*size up
  // to (k+1)*size-1.
  if (alternativeLength() < size_) return PropertyResult::shorterThanDeclared;
  if (alternativeLength() > size_) return PropertyResult::longerThanDeclared;
  // An alternative of wildcards only would match every file wherever it is looked for.
  auto alternativeMask = std::span(mask_).subspan(alternativeStart_, alternativeLength());
  if (std::find(alternativeMask.begin(), alternativeMask.end(), kCompareMask) ==
      alternativeMask.end()) {
    return PropertyResult::onlyWildcards;
  }
  return std::nullopt;
}

std::optional<PropertyResult> LiteralEncoder::append(std::span<const std::uint8_t> bytes) {
  // Compared as a remainder, so the sum cannot wrap; used_ is at most kMaxPatternBytes whenever
  // encoding goes on.
  if (bytes.size() > kMaxPatternBytes - used_) return PropertyResult::tooLarge;
  std::copy(bytes.begin(), bytes.end(), buffer_.begin() + used_);
  std::fill_n(mask_.begin() + used_, bytes.size(), kCompareMask);
  used_ += bytes.size();
  return std::nullopt;
}

std::optional<PropertyResult> LiteralEncoder::appendRepeated(std::uint8_t byte, std::uint8_t mask,
                                                             std::size_t count) {
  if (count > kMaxPatternBytes - used_) return PropertyResult::tooLarge;
  std::fill_n(buffer_.begin() + used_, count, byte);
  std::fill_n(mask_.begin() + used_, count, mask);
  used_ += count;
  return std::nullopt;
}

}  // namespace

PropertyResult parsePatternLiteral(PatternRecord& slot, std::string_view literal, std::size_t size,
                                   std::int32_t offset) {
  // The offset is stored and the body reset before any check, so a refused literal leaves its slot
  // with the offset and an empty body.
  slot.offset = offset;
  slot.body = PatternBody();
  if (size == 0) return PropertyResult::syntaxError;
  if (size > kMaxPatternBytes) return PropertyResult::tooLarge;
  LiteralEncoder encoder(literal, size);
  return encoder.encode(slot);
}

}  // namespace zeph
