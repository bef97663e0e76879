// Detail of audio and video containers whose fields follow chunks or tags of varying size: the
// first MPEG audio frame behind an ID3v2 tag, a WAVE or AIFF file's format chunk, and an EBML
// header's document type.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "formats/byte_io.h"
#include "identify/detail_readers.h"

namespace zeph {

namespace {

bool holds(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

constexpr std::size_t kId3Header = 10;

// Where the audio begins: behind the ID3v2 tag (and its footer) when there is one.
std::size_t audioStart(std::span<const std::uint8_t> head) {
  if (!holds(head, 0, kId3Header) || head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  // The tag's size is stored 7 bits a byte.
  std::size_t size = 0;
  for (std::size_t index = 6; index < 10; ++index) size = (size << 7) | (head[index] & 0x7F);
  bool footer = (head[5] & 0x10) != 0;
  return kId3Header + size + (footer ? kId3Header : 0);
}

// Bit rates in kbit/s by index, for MPEG-1 layers I, II, III and for MPEG-2 and 2.5 layer I and
// layers II and III; 0 is a free format.
constexpr std::array<std::array<std::uint16_t, 15>, 5> kBitRates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};
constexpr std::array<std::uint32_t, 3> kMpeg1Rates{44100, 48000, 32000};

}  // namespace

// MP3 and the other MPEG audio layers: the first frame header's version, layer, bit rate, sample
// rate and channels. A header must be valid in every field, or nothing is told.
void readMp3Detail(const DetailBytes& bytes, Detail& out) {
  std::size_t at = audioStart(bytes.head);
  // Some writers leave zero bytes of padding behind the tag.
  for (std::size_t skipped = 0; skipped < 4096 && at < bytes.head.size() && bytes.head[at] == 0;
       ++skipped) {
    ++at;
  }
  if (!holds(bytes.head, at, 4)) return bytes.noteRanOut();
  std::uint32_t header = FieldView(bytes.head.subspan(at), ByteOrder::big).u32(0);
  unsigned version = header >> 19 & 3;  // 0: 2.5, 2: 2, 3: 1
  unsigned layer = header >> 17 & 3;    // 1: III, 2: II, 3: I
  unsigned rateIndex = header >> 12 & 15;
  unsigned sampleIndex = header >> 10 & 3;
  if ((header >> 21) != 0x7FF || version == 1 || layer == 0 || rateIndex == 15 ||
      sampleIndex == 3) {
    return;
  }
  unsigned layerNumber = 4 - layer;
  addDetail(out, "version", version == 3 ? "1" : version == 2 ? "2" : "2.5");
  addDetailNumber(out, "layer", layerNumber);
  std::size_t table = version == 3 ? layerNumber - 1 : (layerNumber == 1 ? 3 : 4);
  if (rateIndex != 0) addDetailNumber(out, "bitrate", kBitRates[table][rateIndex]);
  std::uint32_t sampleRate = kMpeg1Rates[sampleIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  addDetailNumber(out, "sample_rate", sampleRate);
  addDetailNumber(out, "channels", (header >> 6 & 3) == 3 ? 1 : 2);
}

namespace {

constexpr std::uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::size_t kMaxDocType = 32;

// An EBML variable-size integer at `at`: its value without the length marker and its length.
struct Vint {
  std::uint64_t value = 0;
  std::size_t length = 0;
};

std::optional<Vint> readVint(std::span<const std::uint8_t> bytes, std::size_t at, bool keepMarker) {
  if (at >= bytes.size() || bytes[at] == 0) return std::nullopt;
  std::size_t length = 1;
  while ((bytes[at] & (0x80 >> (length - 1))) == 0) ++length;
  if (!holds(bytes, at, length)) return std::nullopt;
  std::uint64_t value = keepMarker ? bytes[at] : bytes[at] & (0xFF >> length);
  for (std::size_t index = 1; index < length; ++index) value = value << 8 | bytes[at + index];
  return Vint{value, length};
}

}  // namespace

// Matroska and WebM: the document type of the EBML header, the first element of the file.
void readEbmlDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> head = bytes.head;
  std::optional<Vint> id = readVint(head, 0, true);
  if (!id || id->value != kEbmlHeader) return;
  std::optional<Vint> size = readVint(head, id->length, false);
  if (!size) return;
  std::size_t at = id->length + size->length;
  std::size_t end = size->value > head.size() - at ? head.size() : at + size->value;
  while (at < end) {
    std::optional<Vint> child = readVint(head, at, true);
    std::optional<Vint> length = child ? readVint(head, at + child->length, false) : std::nullopt;
    if (!length) return;
    std::size_t body = at + child->length + length->length;
    if (length->value > end - std::min(body, end)) return;
    if (child->value == kDocType) {
      std::string type(head.begin() + static_cast<std::ptrdiff_t>(body),
                       head.begin() + static_cast<std::ptrdiff_t>(body + length->value));
      type = type.substr(0, type.find('\0'));
      bool plain =
          !type.empty() && type.size() <= kMaxDocType &&
          type.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_.") == std::string::npos;
      if (plain) addDetail(out, "doctype", type);
      return;
    }
    at = body + static_cast<std::size_t>(length->value);
  }
}

namespace {

constexpr std::size_t kFirstChunk = 12;
constexpr std::size_t kMaxChunks = 1024;

// The body of the first chunk named `type` after the 12-byte file header, chunk sizes being in
// `order`; nothing when the walk leaves the bytes first.
std::optional<std::span<const std::uint8_t>> findChunk(std::span<const std::uint8_t> bytes,
                                                       std::string_view type, ByteOrder order) {
  std::size_t at = kFirstChunk;
  for (std::size_t chunk = 0; chunk < kMaxChunks && holds(bytes, at, 8); ++chunk) {
    std::uint32_t size = FieldView(bytes.subspan(at), order).u32(4);
    if (std::string_view(reinterpret_cast<const char*>(bytes.data() + at), 4) == type) {
      return bytes.subspan(at + 8, std::min<std::size_t>(size, bytes.size() - at - 8));
    }
    if (size > bytes.size()) return std::nullopt;
    at += 8 + std::size_t{size} + (size & 1);
  }
  return std::nullopt;
}

void addAudio(Detail& out, std::uint64_t sampleRate, std::uint64_t channels, std::uint64_t bits) {
  if (sampleRate != 0) addDetailNumber(out, "sample_rate", sampleRate);
  if (channels != 0) addDetailNumber(out, "channels", channels);
  if (bits != 0) addDetailNumber(out, "bits", bits);
}

// An 80-bit extended float's integer part: AIFF stores its sample rate so.
std::optional<std::uint64_t> extendedInteger(std::span<const std::uint8_t> bytes) {
  FieldView fields(bytes, ByteOrder::big);
  std::uint16_t exponent = fields.u16(0);
  std::uint64_t mantissa = fields.u64(2);
  if ((exponent & 0x8000) != 0 || exponent < 16383 || exponent > 16383 + 63) return std::nullopt;
  return mantissa >> (16383 + 63 - exponent);
}

}  // namespace

// WAVE: the format chunk's channels, sample rate and bits per sample.
void readWaveDetail(const DetailBytes& bytes, Detail& out) {
  std::optional<std::span<const std::uint8_t>> format =
      findChunk(bytes.head, "fmt ", ByteOrder::little);
  if (!format || !holds(*format, 0, 16)) return;
  FieldView fields(*format);
  addAudio(out, fields.u32(4), fields.u16(2), fields.u16(14));
}

// AIFF and AIFF-C: the common chunk's channels, sample size and sample rate.
void readAiffDetail(const DetailBytes& bytes, Detail& out) {
  std::optional<std::span<const std::uint8_t>> common =
      findChunk(bytes.head, "COMM", ByteOrder::big);
  if (!common || !holds(*common, 0, 18)) return;
  FieldView fields(*common, ByteOrder::big);
  std::optional<std::uint64_t> rate = extendedInteger(common->subspan(8, 10));
  addAudio(out, rate.value_or(0), fields.u16(0), fields.u16(6));
}

}  // namespace zeph
