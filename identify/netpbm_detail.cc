// Detail of the Netpbm family, whose headers are text: P1 to P6 give their sides (and all but
// the bitmaps their largest sample) as numbers between blanks and comments; PAM (P7) as named
// lines up to ENDHDR.
#include <optional>
#include <string>
#include <string_view>

#include "identify/detail_readers.h"

namespace zeph {

namespace {

// A header's numbers never need more than this, and a run of digits longer than it is no header.
constexpr std::uint64_t kMaxNetpbmNumber = 1U << 30;

// Reads the header's tokens: blanks and comments (from '#' to the line's end) separate them.
class NetpbmTokens {
 public:
  explicit NetpbmTokens(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::uint64_t> number() {
    skipBlanks();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      value = value * 10 + (bytes_[at_++] - '0');
      if (++digits > 10 || value > kMaxNetpbmNumber) return std::nullopt;
    }
    // A number ends at a blank; one that runs into the bytes' end may go on beyond them.
    if (digits == 0 || at_ >= bytes_.size() || !isBlank(bytes_[at_])) return std::nullopt;
    return value;
  }

  std::string_view word() {
    skipBlanks();
    std::size_t start = at_;
    while (at_ < bytes_.size() && !isBlank(bytes_[at_]) && bytes_[at_] != '#') ++at_;
    return {reinterpret_cast<const char*>(bytes_.data() + start), at_ - start};
  }

  bool atEnd() const { return at_ >= bytes_.size(); }

 private:
  static bool isBlank(std::uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
           byte == '\f';
  }

  void skipBlanks() {
    while (at_ < bytes_.size()) {
      if (bytes_[at_] == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
      } else if (isBlank(bytes_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 2;
};

unsigned bitsFor(std::uint64_t maximum) {
  unsigned bits = 0;
  while (maximum != 0) {
    ++bits;
    maximum >>= 1;
  }
  return bits;
}

void addSize(Detail& out, std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return;
  addDetailNumber(out, "width", width);
  addDetailNumber(out, "height", height);
}

void readPamDetail(NetpbmTokens& tokens, Detail& out) {
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  std::optional<std::uint64_t> maximum;
  std::string_view tuple;
  for (int line = 0; line < 64 && !tokens.atEnd(); ++line) {
    std::string_view name = tokens.word();
    if (name == "ENDHDR") {
      if (width && height) addSize(out, *width, *height);
      if (maximum && *maximum != 0) addDetailNumber(out, "bit_depth", bitsFor(*maximum));
      if (tuple == "RGB") addDetail(out, "colour", "rgb");
      if (tuple == "RGB_ALPHA") addDetail(out, "colour", "rgba");
      if (tuple.starts_with("GRAYSCALE") || tuple.starts_with("BLACKANDWHITE")) {
        addDetail(out, "colour", "grey");
      }
      return;
    }
    if (name == "WIDTH") width = tokens.number();
    if (name == "HEIGHT") height = tokens.number();
    if (name == "MAXVAL") maximum = tokens.number();
    if (name == "TUPLTYPE") tuple = tokens.word();
    if (name == "DEPTH") tokens.number();
  }
}

}  // namespace

void readNetpbmDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> head = bytes.head;
  if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '7') return;
  NetpbmTokens tokens(head);
  char kind = static_cast<char>(head[1]);
  if (kind == '7') return readPamDetail(tokens, out);
  std::optional<std::uint64_t> width = tokens.number();
  std::optional<std::uint64_t> height = width ? tokens.number() : std::nullopt;
  if (!width || !height) return;
  addSize(out, *width, *height);
  bool bitmap = kind == '1' || kind == '4';
  bool pixmap = kind == '3' || kind == '6';
  addDetail(out, "colour", pixmap ? "rgb" : "grey");
  if (bitmap) return addDetailNumber(out, "bit_depth", 1);
  std::optional<std::uint64_t> maximum = tokens.number();
  if (maximum && *maximum != 0 && *maximum < 65536) {
    addDetailNumber(out, "bit_depth", bitsFor(*maximum));
  }
}

}  // namespace zeph
