#include "identify/ole2_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/byte_io.h"
#include "platform/text.h"

namespace zeph {

namespace {

constexpr std::size_t kMiniSectorShiftAt = 0x20;
constexpr std::size_t kMiniCutoffAt = 0x38;
constexpr std::size_t kFirstMiniFatSectorAt = 0x3C;
constexpr std::uint16_t kMiniSectorShift = 6;
constexpr std::size_t kMiniSectorSize = std::size_t{1} << kMiniSectorShift;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr std::string_view kCompObjName =
    "\x01"
    "CompObj";
// Reserved fields and a version that readers ignore, before the user type.
constexpr std::size_t kCompObjHeaderSize = 28;
// Clipboard markers that a standard format's number follows, not a name.
constexpr std::uint32_t kFirstFormatNumberMarker = 0xFFFFFFFE;

bool readRange(ByteSource& source, std::uint64_t position, std::span<std::uint8_t> out) {
  std::optional<std::size_t> got = source.readAt(position, out);
  return got && *got == out.size();
}

// A chain's sectors in order, walked as far as asked and no further, each step one FAT read.
class Chain {
 public:
  Chain(ByteSource& source, const Ole2Layout& layout, std::uint32_t start)
      : source_(source), layout_(layout), start_(start) {}

  // The chain's sector at `index`; nothing past its end, where it breaks, or kMaxStreamChain
  // sectors in.
  std::optional<std::uint32_t> at(std::size_t index) {
    if (index >= kMaxStreamChain) return std::nullopt;
    while (sectors_.size() <= index && !broken_) {
      std::optional<std::uint32_t> next =
          sectors_.empty() ? start_ : ole2NextSector(source_, layout_, sectors_.back());
      if (next && *next <= kLastRegularSector) {
        sectors_.push_back(*next);
      } else {
        broken_ = true;
      }
    }
    return index < sectors_.size() ? std::optional(sectors_[index]) : std::nullopt;
  }

 private:
  ByteSource& source_;
  const Ole2Layout& layout_;
  std::uint32_t start_;
  std::vector<std::uint32_t> sectors_;
  bool broken_ = false;
};

std::optional<std::string> readRegular(ByteSource& source, const Ole2Layout& layout,
                                       std::uint32_t start, std::size_t want) {
  Chain chain(source, layout, start);
  std::string out;
  std::vector<std::uint8_t> sector(layout.sectorSize);
  for (std::size_t index = 0; out.size() < want; ++index) {
    std::optional<std::uint32_t> at = chain.at(index);
    std::size_t take = std::min(layout.sectorSize, want - out.size());
    auto bytes = std::span(sector).first(take);
    if (!at || !readRange(source, ole2SectorPosition(layout, *at), bytes)) return std::nullopt;
    out.append(bytes.begin(), bytes.end());
  }
  return out;
}

// A short stream's mini sectors lie in the mini stream, which is itself a chain of regular
// sectors; the mini FAT, another such chain, links each mini sector to the next.
std::optional<std::string> readMini(ByteSource& source, const Ole2Layout& layout,
                                    std::uint32_t start, std::size_t want) {
  if (loadU16(&layout.header[kMiniSectorShiftAt]) != kMiniSectorShift) return std::nullopt;
  Chain miniStream(source, layout, layout.miniStreamStart);
  Chain miniFat(source, layout, loadU32(&layout.header[kFirstMiniFatSectorAt]));
  std::size_t perSector = layout.sectorSize / kMiniSectorSize;
  std::size_t perFatSector = layout.sectorSize / 4;
  std::string out;
  std::array<std::uint8_t, kMiniSectorSize> mini{};
  std::uint32_t current = start;
  while (true) {
    if (current > kLastRegularSector ||
        (std::uint64_t{current} + 1) * kMiniSectorSize > layout.miniStreamSize) {
      return std::nullopt;
    }
    std::optional<std::uint32_t> holder = miniStream.at(current / perSector);
    auto bytes = std::span(mini).first(std::min(kMiniSectorSize, want - out.size()));
    std::uint64_t position = holder ? ole2SectorPosition(layout, *holder) : 0;
    if (!holder || !readRange(source, position + (current % perSector) * kMiniSectorSize, bytes)) {
      return std::nullopt;
    }
    out.append(bytes.begin(), bytes.end());
    if (out.size() == want) return out;
    std::optional<std::uint32_t> fatHolder = miniFat.at(current / perFatSector);
    std::array<std::uint8_t, 4> entry{};
    if (!fatHolder ||
        !readRange(source, ole2SectorPosition(layout, *fatHolder) + 4 * (current % perFatSector),
                   entry)) {
      return std::nullopt;
    }
    current = loadU32(entry.data());
  }
}

// A length-prefixed string at `at`, its length counting the closing NUL; the text ends at the
// first NUL. `at` moves past it.
bool readPrefixedText(FieldView fields, std::size_t& at, std::string& text) {
  if (fields.size() < 4 || at > fields.size() - 4) return false;
  std::uint32_t length = fields.u32(at);
  at += 4;
  if (length > fields.size() - at) return false;
  auto bytes = fields.bytes().subspan(at, length);
  text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
  at += length;
  return true;
}

}  // namespace

std::optional<std::string> readOle2Stream(ByteSource& source, const Ole2Directory& directory,
                                          std::string_view name, std::size_t limit) {
  auto stream = std::find_if(
      directory.rootStreams.begin(), directory.rootStreams.end(),
      [&](const Ole2Stream& held) { return platform::equalsIgnoringAsciiCase(held.name, name); });
  if (stream == directory.rootStreams.end()) return std::nullopt;
  const Ole2Layout& layout = directory.layout;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(stream->size, limit));
  if (want == 0) return std::string();
  if (stream->size < loadU32(&layout.header[kMiniCutoffAt])) {
    return readMini(source, layout, stream->start, want);
  }
  return readRegular(source, layout, stream->start, want);
}

std::optional<Ole2UserType> readOle2UserType(ByteSource& source, const Ole2Directory& directory) {
  std::optional<std::string> stream =
      readOle2Stream(source, directory, kCompObjName, kMaxCompObjRead);
  if (!stream) return std::nullopt;
  FieldView fields(
      std::span(reinterpret_cast<const std::uint8_t*>(stream->data()), stream->size()));
  std::size_t at = kCompObjHeaderSize;
  Ole2UserType names;
  if (stream->size() < kCompObjHeaderSize || !readPrefixedText(fields, at, names.userType)) {
    return std::nullopt;
  }
  // A clipboard name that is cut short leaves the user type as read.
  std::uint32_t marker = fields.u32(at);
  if (marker != 0 && marker < kFirstFormatNumberMarker) {
    readPrefixedText(fields, at, names.clipboardFormat);
  }
  return names;
}

}  // namespace zeph
