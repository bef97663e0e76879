// Detail readers for raster images whose size and depth no fixed offset holds.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "formats/byte_io.h"
#include "identify/detail_readers.h"
#include "identify/tiff_reader.h"

namespace zeph {

namespace {

bool holds(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

void addSize(Detail& out, std::uint64_t width, std::uint64_t height) {
  // A side of 0 is no image's: a damaged header, whose other side is not trusted either.
  if (width == 0 || height == 0) return;
  addDetailNumber(out, "width", width);
  addDetailNumber(out, "height", height);
}

// JPEG: the segments before the first frame header, each a marker and a length.
constexpr std::size_t kMaxJpegSegments = 1024;

bool isStartOfFrame(std::uint8_t marker) {
  // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandalone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

void readFrameHeader(std::span<const std::uint8_t> segment, std::uint8_t marker, Detail& out) {
  // Precision (1), lines (2), samples per line (2), component count (1).
  FieldView frame(segment, ByteOrder::big);
  addSize(out, frame.u16(3), frame.u16(1));
  if (frame.u8(0) != 0) addDetailNumber(out, "bit_depth", frame.u8(0));
  switch (frame.u8(5)) {
    case 1:
      addDetail(out, "colour", "grey");
      break;
    case 3:
      addDetail(out, "colour", "rgb");
      break;
    case 4:
      addDetail(out, "colour", "cmyk");
      break;
    default:
      break;
  }
  bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
  addDetail(out, "progressive", progressive ? "true" : "false");
}

}  // namespace

void readJpegDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> head = bytes.head;
  if (!holds(head, 0, 2) || head[0] != 0xFF || head[1] != 0xD8) return;
  std::size_t at = 2;
  for (std::size_t segment = 0; segment < kMaxJpegSegments; ++segment) {
    // Fill bytes of 0xFF may stand before any marker.
    while (at < head.size() && head[at] == 0xFF && at + 1 < head.size() && head[at + 1] == 0xFF) {
      ++at;
    }
    if (!holds(head, at, 2)) return bytes.noteRanOut();
    if (head[at] != 0xFF) return;
    std::uint8_t marker = head[at + 1];
    if (isStandalone(marker)) {
      at += 2;
      continue;
    }
    // The scan data or the image's end before a frame header: nothing to tell.
    if (marker == 0xD9 || marker == 0xDA) return;
    if (!holds(head, at + 2, 2)) return bytes.noteRanOut();
    std::size_t length = FieldView(head.subspan(at + 2), ByteOrder::big).u16(0);
    if (length < 2) return;
    if (isStartOfFrame(marker)) {
      if (length < 8) return;
      if (!holds(head, at + 4, 6)) return bytes.noteRanOut();
      readFrameHeader(head.subspan(at + 4, 6), marker, out);
      return;
    }
    at += 2 + length;
  }
}

namespace {

constexpr std::size_t kPngSignature = 8;
constexpr std::size_t kMaxPngChunks = 256;

}  // namespace

// PNG: the frame count of an animated PNG, from its animation control chunk, which comes before
// the first image data.
void readPngDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> head = bytes.head;
  std::size_t at = kPngSignature;
  for (std::size_t chunk = 0; chunk < kMaxPngChunks && holds(head, at, 8); ++chunk) {
    FieldView fields(head.subspan(at), ByteOrder::big);
    std::uint32_t length = fields.u32(0);
    std::string_view type(reinterpret_cast<const char*>(head.data() + at + 4), 4);
    if (type == "IDAT" || type == "IEND") return;
    if (type == "acTL") {
      if (length >= 8 && holds(head, at + 8, 4) && fields.u32(8) != 0) {
        addDetailNumber(out, "frames", fields.u32(8));
      }
      return;
    }
    at += 12 + std::size_t{length};
  }
  bytes.noteRanOut();
}

namespace {

constexpr std::size_t kGifScreen = 13;
constexpr std::size_t kGifImageDescriptor = 10;
constexpr std::size_t kMaxGifBlocks = 1 << 16;

std::size_t colourTableSize(std::uint8_t flags) {
  return (flags & 0x80) != 0 ? 3 * (std::size_t{2} << (flags & 0x07)) : 0;
}

// The position after the sub-blocks that start at `at`, or nothing when they run past the bytes.
std::optional<std::size_t> skipSubBlocks(std::span<const std::uint8_t> bytes, std::size_t at) {
  for (std::size_t block = 0; block < kMaxGifBlocks; ++block) {
    if (at >= bytes.size()) return std::nullopt;
    std::size_t size = bytes[at];
    at += 1 + size;
    if (size == 0) return at;
  }
  return std::nullopt;
}

}  // namespace

// GIF: the frames, counted only when the whole file is at hand: a count of the frames in part of
// a file would be a guess.
void readGifDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> file = bytes.head;
  if (file.size() != bytes.fileSize) return bytes.noteRanOut();
  if (!holds(file, 0, kGifScreen)) return;
  std::size_t at = kGifScreen + colourTableSize(file[10]);
  std::uint64_t frames = 0;
  for (std::size_t block = 0; block < kMaxGifBlocks && at < file.size(); ++block) {
    std::uint8_t introducer = file[at];
    std::optional<std::size_t> next;
    if (introducer == 0x3B) {
      if (frames != 0) addDetailNumber(out, "frames", frames);
      return;
    }
    if (introducer == 0x21 && at + 1 < file.size()) {
      next = skipSubBlocks(file, at + 2);
    } else if (introducer == 0x2C && holds(file, at, kGifImageDescriptor)) {
      ++frames;
      // The descriptor, its colour table, the LZW code size, then the data's sub-blocks.
      next = skipSubBlocks(
          file, at + kGifImageDescriptor + colourTableSize(file[at + kGifImageDescriptor - 1]) + 1);
    }
    if (!next) return;
    at = *next;
  }
}

namespace {

constexpr std::size_t kRiffChunks = 12;
constexpr std::size_t kMaxRiffChunks = 1024;

// The first chunk of `type` of a RIFF file's body from `at`, as its data; nothing when the walk
// leaves the bytes first.
std::optional<std::span<const std::uint8_t>> riffChunk(std::span<const std::uint8_t> bytes,
                                                       std::string_view type,
                                                       std::size_t at = kRiffChunks) {
  for (std::size_t chunk = 0; chunk < kMaxRiffChunks && holds(bytes, at, 8); ++chunk) {
    std::uint32_t size = FieldView(bytes.subspan(at)).u32(4);
    std::string_view id(reinterpret_cast<const char*>(bytes.data() + at), 4);
    if (id == type) {
      std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
      return bytes.subspan(at + 8, available);
    }
    if (size > bytes.size()) return std::nullopt;
    // Chunks are padded to an even size.
    at += 8 + std::size_t{size} + (size & 1);
  }
  return std::nullopt;
}

std::size_t countRiffChunks(std::span<const std::uint8_t> bytes, std::string_view type) {
  std::size_t count = 0;
  std::size_t at = kRiffChunks;
  for (std::size_t chunk = 0; chunk < kMaxRiffChunks && holds(bytes, at, 8); ++chunk) {
    std::uint32_t size = FieldView(bytes.subspan(at)).u32(4);
    if (std::string_view(reinterpret_cast<const char*>(bytes.data() + at), 4) == type) ++count;
    if (size > bytes.size()) return 0;
    at += 8 + std::size_t{size} + (size & 1);
  }
  return at == bytes.size() ? count : 0;
}

void readVp8(std::span<const std::uint8_t> data, Detail& out) {
  // A key frame: a 3-byte frame tag, the start code 9D 01 2A, then 14-bit sides.
  if (!holds(data, 0, 10) || data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return;
  FieldView frame(data);
  addSize(out, frame.u16(6) & 0x3FFF, frame.u16(8) & 0x3FFF);
  addDetail(out, "colour", "rgb");
}

void readVp8l(std::span<const std::uint8_t> data, Detail& out) {
  if (!holds(data, 0, 5) || data[0] != 0x2F) return;
  std::uint32_t bits = FieldView(data).u32(1);
  addSize(out, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  addDetail(out, "colour", (bits >> 28 & 1) != 0 ? "rgba" : "rgb");
}

std::uint32_t u24le(std::span<const std::uint8_t> data, std::size_t at) {
  return data[at] | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16;
}

}  // namespace

// WebP: the size from the extended header, or from the lossy or lossless bitstream's own.
void readWebpDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> head = bytes.head;
  if (std::optional<std::span<const std::uint8_t>> vp8x = riffChunk(head, "VP8X")) {
    if (!holds(*vp8x, 0, 10)) return;
    addSize(out, u24le(*vp8x, 4) + 1, u24le(*vp8x, 7) + 1);
    addDetail(out, "colour", ((*vp8x)[0] & 0x10) != 0 ? "rgba" : "rgb");
    bool animated = ((*vp8x)[0] & 0x02) != 0;
    if (animated && head.size() != bytes.fileSize) bytes.noteRanOut();
    std::size_t frames =
        animated && head.size() == bytes.fileSize ? countRiffChunks(head, "ANMF") : 0;
    if (frames != 0) addDetailNumber(out, "frames", frames);
    return;
  }
  if (std::optional<std::span<const std::uint8_t>> vp8l = riffChunk(head, "VP8L")) {
    readVp8l(*vp8l, out);
  } else if (std::optional<std::span<const std::uint8_t>> vp8 = riffChunk(head, "VP8 ")) {
    readVp8(*vp8, out);
  }
}

namespace {

constexpr std::size_t kBmpInfoSize = 14;
constexpr std::uint32_t kBmpCoreHeader = 12;

}  // namespace

// BMP: the older core header has 16-bit sides, the later ones signed 32-bit sides, a negative
// height for rows stored top down.
void readBmpDetail(const DetailBytes& bytes, Detail& out) {
  FieldView fields(bytes.head);
  if (!holds(bytes.head, kBmpInfoSize, 4)) return;
  std::uint32_t headerSize = fields.u32(kBmpInfoSize);
  if (headerSize == kBmpCoreHeader) {
    if (!holds(bytes.head, 18, 8)) return;
    addSize(out, fields.u16(18), fields.u16(20));
    if (fields.u16(24) != 0) addDetailNumber(out, "bit_depth", fields.u16(24));
    return;
  }
  if (headerSize < 40 || !holds(bytes.head, 18, 12)) return;
  auto width = static_cast<std::int32_t>(fields.u32(18));
  auto height = static_cast<std::int32_t>(fields.u32(22));
  if (width <= 0 || height == INT32_MIN) return;
  addSize(out, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(std::abs(height)));
  if (fields.u16(28) != 0) addDetailNumber(out, "bit_depth", fields.u16(28));
}

// PCX: the window's corners, inclusive.
void readPcxDetail(const DetailBytes& bytes, Detail& out) {
  if (!holds(bytes.head, 0, 66)) return;
  FieldView fields(bytes.head);
  std::uint16_t left = fields.u16(4);
  std::uint16_t top = fields.u16(6);
  std::uint16_t right = fields.u16(8);
  std::uint16_t bottom = fields.u16(10);
  if (right < left || bottom < top) return;
  addSize(out, std::uint64_t{right} - left + 1, std::uint64_t{bottom} - top + 1);
  std::uint32_t depth = std::uint32_t{fields.u8(3)} * fields.u8(65);
  if (depth != 0) addDetailNumber(out, "bit_depth", depth);
}

namespace {

constexpr std::size_t kIconDirectory = 6;
constexpr std::size_t kIconEntry = 16;

}  // namespace

// ICO and CUR: the largest image of the directory and how many there are; a side of 0 stands for
// 256.
void readIcoDetail(const DetailBytes& bytes, Detail& out) {
  FieldView fields(bytes.head);
  if (!holds(bytes.head, 0, kIconDirectory)) return;
  std::size_t count = fields.u16(4);
  if (count == 0 || !holds(bytes.head, kIconDirectory, count * kIconEntry)) return;
  std::uint32_t bestWidth = 0;
  std::uint32_t bestHeight = 0;
  std::uint32_t bestDepth = 0;
  for (std::size_t index = 0; index < count; ++index) {
    FieldView entry = fields.from(kIconDirectory + index * kIconEntry);
    std::uint32_t width = entry.u8(0) == 0 ? 256 : entry.u8(0);
    std::uint32_t height = entry.u8(1) == 0 ? 256 : entry.u8(1);
    std::uint32_t depth = entry.u16(6);
    if (width * height > bestWidth * bestHeight ||
        (width * height == bestWidth * bestHeight && depth > bestDepth)) {
      bestWidth = width;
      bestHeight = height;
      bestDepth = depth;
    }
  }
  addSize(out, bestWidth, bestHeight);
  if (bestDepth != 0) addDetailNumber(out, "bit_depth", bestDepth);
  addDetailNumber(out, "images", count);
}

// TIFF and BigTIFF: the first image directory's size, sample depth and photometric
// interpretation.
void readTiffDetail(const DetailBytes& bytes, Detail& out) {
  if (bytes.source == nullptr) return;
  std::optional<TiffDirectory> directory = readTiffDirectory(*bytes.source);
  if (!directory) return;
  auto find = [&directory](std::uint16_t number) -> const TiffTag* {
    for (const TiffTag& tag : directory->tags) {
      bool numeric =
          tag.type == kTiffShortType || tag.type == kTiffLongType || tag.type == kTiffLong8Type;
      if (tag.number == number && numeric && tag.count >= 1) return &tag;
    }
    return nullptr;
  };
  const TiffTag* width = find(256);
  const TiffTag* height = find(257);
  if (width != nullptr && height != nullptr && width->count == 1 && height->count == 1) {
    addSize(out, width->value, height->value);
  }
  const TiffTag* depth = find(258);
  // A depth per sample that does not fit in the entry lies elsewhere; the samples share one
  // depth in every image a baseline reader takes, so the first is read.
  if (depth != nullptr && depth->type == kTiffShortType) {
    std::optional<std::uint32_t> value;
    if (depth->count <= directory->inlineSize / 2) {
      value = static_cast<std::uint32_t>(depth->value);
    } else {
      std::array<std::uint8_t, 2> first{};
      if (bytes.source->readAt(depth->value, first).value_or(0) == 2) {
        value = FieldView(first, directory->order).u16(0);
      }
    }
    if (value && *value != 0) addDetailNumber(out, "bit_depth", *value);
  }
  const TiffTag* photometric = find(262);
  const TiffTag* samples = find(277);
  if (photometric == nullptr || photometric->count != 1) return;
  std::uint32_t sampleCount = samples != nullptr && samples->count == 1 ? samples->value : 1;
  switch (photometric->value) {
    case 0:
    case 1:
      addDetail(out, "colour", "grey");
      break;
    case 2:
    case 6:
      addDetail(out, "colour", sampleCount >= 4 ? "rgba" : "rgb");
      break;
    case 3:
      addDetail(out, "colour", "palette");
      break;
    case 5:
      addDetail(out, "colour", "cmyk");
      break;
    default:
      break;
  }
}

}  // namespace zeph
