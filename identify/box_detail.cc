// Detail of the formats built of ISO boxes (a size, a type, then the body): JPEG 2000's image
// header, and the image spatial extents of HEIF and AVIF.
#include <optional>
#include <string_view>

#include "formats/byte_io.h"
#include "identify/detail_readers.h"

namespace zeph {

namespace {

constexpr std::size_t kMaxBoxes = 4096;
constexpr std::size_t kBoxHeader = 8;
// A full box's version and flags come before its own fields.
constexpr std::size_t kFullBoxHeader = 4;

bool holds(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

struct Box {
  std::string_view type;
  std::span<const std::uint8_t> body;
};

// Walks the boxes of `bytes`, calling `visit` with each until it returns true; the last box may
// run past the bytes, and its body is then what there is of it.
template <typename Visit>
bool forEachBox(std::span<const std::uint8_t> bytes, Visit visit) {
  std::size_t at = 0;
  for (std::size_t count = 0; count < kMaxBoxes && holds(bytes, at, kBoxHeader); ++count) {
    FieldView header(bytes.subspan(at), ByteOrder::big);
    std::uint64_t size = header.u32(0);
    std::size_t bodyAt = at + kBoxHeader;
    if (size == 1) {
      if (!holds(bytes, at, 16)) return false;
      size = header.u64(8);
      bodyAt += 8;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    if (size < bodyAt - at) return false;
    std::size_t end = size > bytes.size() - at ? bytes.size() : at + static_cast<std::size_t>(size);
    Box box{std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4),
            bytes.subspan(bodyAt, end - bodyAt)};
    if (visit(box)) return true;
    at = end;
  }
  return false;
}

std::optional<std::span<const std::uint8_t>> findBox(std::span<const std::uint8_t> bytes,
                                                     std::string_view type) {
  std::optional<std::span<const std::uint8_t>> found;
  forEachBox(bytes, [&](const Box& box) {
    if (box.type != type) return false;
    found = box.body;
    return true;
  });
  return found;
}

void addSize(Detail& out, std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return;
  addDetailNumber(out, "width", width);
  addDetailNumber(out, "height", height);
}

void addComponentDepth(Detail& out, std::uint8_t depth) {
  // The low 7 bits hold the depth less one; the top bit tells signed samples.
  if (depth != 0xFF) addDetailNumber(out, "bit_depth", (depth & 0x7F) + 1U);
}

void addComponents(Detail& out, std::uint32_t components) {
  if (components == 1) addDetail(out, "colour", "grey");
  if (components == 3) addDetail(out, "colour", "rgb");
  if (components == 4) addDetail(out, "colour", "rgba");
}

// The codestream's image and tile size marker right after its start.
void readCodestream(std::span<const std::uint8_t> codestream, Detail& out) {
  if (!holds(codestream, 0, 43) || codestream[0] != 0xFF || codestream[1] != 0x4F ||
      codestream[2] != 0xFF || codestream[3] != 0x51) {
    return;
  }
  FieldView siz(codestream.subspan(4), ByteOrder::big);
  std::uint32_t width = siz.u32(4);
  std::uint32_t height = siz.u32(8);
  std::uint32_t left = siz.u32(12);
  std::uint32_t top = siz.u32(16);
  if (left >= width || top >= height) return;
  addSize(out, width - left, height - top);
  addComponentDepth(out, siz.u8(38));
  addComponents(out, siz.u16(36));
}

}  // namespace

// JPEG 2000: the image header box of a JP2 family file, or a bare codestream's size marker.
void readJpeg2000Detail(const DetailBytes& bytes, Detail& out) {
  std::optional<std::span<const std::uint8_t>> header = findBox(bytes.head, "jp2h");
  std::optional<std::span<const std::uint8_t>> image =
      header ? findBox(*header, "ihdr") : std::nullopt;
  if (!image && bytes.head.size() > 2 && bytes.head[0] == 0 && bytes.head[1] == 0) {
    // A JP2 file whose header box is not in the bytes at hand.
    return bytes.noteRanOut();
  }
  if (!image) return readCodestream(bytes.head, out);
  if (!holds(*image, 0, 11)) return;
  FieldView fields(*image, ByteOrder::big);
  addSize(out, fields.u32(4), fields.u32(0));
  addComponentDepth(out, fields.u8(10));
  addComponents(out, fields.u16(8));
}

// HEIF and AVIF: the largest image spatial extents among the item properties. A file holds one
// for each item (the primary image, its tiles, a thumbnail), and no part of an image is larger
// than the image.
void readHeifDetail(const DetailBytes& bytes, Detail& out) {
  std::optional<std::span<const std::uint8_t>> meta = findBox(bytes.head, "meta");
  if (!meta) return bytes.noteRanOut();
  if (!holds(*meta, 0, kFullBoxHeader)) return;
  std::optional<std::span<const std::uint8_t>> properties =
      findBox(meta->subspan(kFullBoxHeader), "iprp");
  std::optional<std::span<const std::uint8_t>> container =
      properties ? findBox(*properties, "ipco") : std::nullopt;
  if (!container) return;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  forEachBox(*container, [&](const Box& box) {
    if (box.type != "ispe" || !holds(box.body, 0, kFullBoxHeader + 8)) return false;
    FieldView extents(box.body.subspan(kFullBoxHeader), ByteOrder::big);
    if (std::uint64_t{extents.u32(0)} * extents.u32(4) > width * height) {
      width = extents.u32(0);
      height = extents.u32(4);
    }
    return false;
  });
  addSize(out, width, height);
}

}  // namespace zeph
