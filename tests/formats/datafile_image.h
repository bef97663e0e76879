/*
 * DatafileImage holds the header fields, the file list, the group table, the blocks and any
 * trailing bytes; each BlockImage holds RecordImages, and each of those holds PatternImages.
 * buildDatafile writes these in that order through ImageWriter, which puts integers low byte first
 * and pads fixed-width text fields with NULs. Every optional count or length falls back to the
 * real size of what follows it when unset. A test can therefore set one such field to a false
 * value while the rest of the file stays consistent.
 */
#pragma once

// Builds datafile bytes from a plain description, independently of the product's writer, so that
// tests can describe well-formed files and then damage exactly one field.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeph::datafile_image {

// The defaults form one 2-byte pattern "AB" at offset 0 with a single alternative, the pattern a
// default RecordImage holds.
struct PatternImage {
  std::int32_t offset = 0;
  std::uint16_t length = 2;
  std::uint8_t alternativeCount = 1;
  std::string bytes = "AB";  // written as given, whatever length x alternativeCount says
};

// The defaults are a start-anchored record whose head extent of 2 fits its one default pattern,
// with no tail and group 0.
struct RecordImage {
  std::string name = "Foo";  // written into a zero-filled 32-byte field unless `rawName` is set
  std::string extension = ".foo";
  std::optional<std::string> rawName;  // exactly 32 bytes to write instead of `name`
  std::uint16_t headExtent = 2;
  std::uint16_t tailExtent = 0;
  // Set only to make the count disagree with the patterns actually written.
  std::optional<std::uint8_t> patternCount;  // default: patterns.size()
  std::uint8_t optionalCount = 0;
  std::uint8_t group = 0;
  std::vector<PatternImage> patterns{PatternImage{}};
};

// The default tag is the one the loader files under the start list.
struct BlockImage {
  std::uint32_t tag = 0x74727473;      // "strt"
  std::optional<std::uint32_t> count;  // default: records.size()
  std::vector<RecordImage> records{RecordImage{}};
};

// The time is written as 8 little-endian bytes; `length` can claim another name length than the
// bytes written.
struct FileImage {
  std::string name;
  std::uint64_t time = 0;
  std::optional<std::uint8_t> length;  // default: name.size()
};

struct GroupImage {
  std::string name;
  std::int16_t attribute = 0;
  std::optional<std::string> rawName;  // exactly 32 bytes to write instead of `name`
};

inline FileImage fileEntry(std::string name, std::uint64_t time,
                           std::optional<std::uint8_t> length = std::nullopt) {
  FileImage file;
  file.name = std::move(name);
  file.time = time;
  file.length = length;
  return file;
}

inline GroupImage groupEntry(std::string name, std::int16_t attribute) {
  GroupImage group;
  group.name = std::move(name);
  group.attribute = attribute;
  return group;
}

// The defaults give a valid file: the current magic and version, buffer sizes 128 and 32, no
// files, no extra groups and one start block holding one default record.
struct DatafileImage {
  std::string magic = "ZEPHDATA";
  std::uint32_t version = 0x00010003;
  std::optional<std::uint32_t> fileCount;  // default: files.size()
  std::uint32_t headBufferSize = 128;
  std::uint32_t tailBufferSize = 32;
  std::optional<std::uint32_t> blockCount;    // default: blocks.size()
  std::optional<std::uint32_t> fileListSize;  // default: the entries' real size
  std::vector<FileImage> files;
  std::optional<std::uint8_t> groupCount;  // default: groups.size()
  std::vector<GroupImage> groups;
  std::vector<BlockImage> blocks{BlockImage{}};
  // Appended after the last block, to give the loader bytes beyond what the counts describe.
  std::string trailing;
};

class ImageWriter {
 public:
  // Keeps the low 8 bits; u16 and u32 build on it low byte first, so u32(0x00010003) writes 03 00
  // 01 00.
  void u8(std::uint32_t value) { bytes_.push_back(static_cast<char>(value & 0xFF)); }
  void u16(std::uint32_t value) {
    u8(value);
    u8(value >> 8);
  }
  void u32(std::uint32_t value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  }
  void text(const std::string& value) { bytes_ += value; }
  // Cuts the value to `size` and pads it with NULs. A value of `size` characters or more therefore
  // leaves no terminator in the field.
  void field(const std::string& value, std::size_t size) {
    std::string padded = value.substr(0, size);
    padded.resize(size, '\0');
    bytes_ += padded;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// A record header is 47 bytes: name 32, extension 8, head extent 2, tail extent 2, then pattern
// count, optional count and group at one byte each. Each pattern adds a 7-byte header (offset 4,
// length 2, alternative count 1) and then its bytes.
inline void writeRecordImage(ImageWriter& out, const RecordImage& record) {
  if (record.rawName) {
    out.text(*record.rawName);
  } else {
    out.field(record.name, 32);
  }
  out.field(record.extension, 8);
  out.u16(record.headExtent);
  out.u16(record.tailExtent);
  out.u8(record.patternCount.value_or(static_cast<std::uint8_t>(record.patterns.size())));
  out.u8(record.optionalCount);
  out.u8(record.group);
  for (const PatternImage& pattern : record.patterns) {
    // A negative offset goes out in two's complement, so -4 is written as FC FF FF FF.
    out.u32(static_cast<std::uint32_t>(pattern.offset));
    out.u16(pattern.length);
    out.u8(pattern.alternativeCount);
    // Written as given, so a body shorter or longer than length × alternativeCount leaves the
    // following fields misplaced on purpose.
    out.text(pattern.bytes);
  }
}

inline std::string buildDatafile(const DatafileImage& image) {
  // An entry takes one length byte, the name and 8 time bytes, so 9 + the name's size: "main.pat"
  // gives 17.
  std::uint32_t listSize = 0;
  for (const FileImage& file : image.files)
    listSize += 9 + static_cast<std::uint32_t>(file.name.size());
  ImageWriter out;
  out.text(image.magic);
  out.u32(image.version);
  out.u32(image.fileCount.value_or(static_cast<std::uint32_t>(image.files.size())));
  out.u32(image.headBufferSize);
  out.u32(image.tailBufferSize);
  out.u32(image.blockCount.value_or(static_cast<std::uint32_t>(image.blocks.size())));
  // The header is 32 bytes: magic 8, then six u32 fields, with the block count at offset 24 and
  // the list size at offset 28.
  out.u32(image.fileListSize.value_or(listSize));
  for (const FileImage& file : image.files) {
    out.u8(file.length.value_or(static_cast<std::uint8_t>(file.name.size())));
    out.text(file.name);
    // Split into two u32 halves, low half first, which gives the 64-bit time in little-endian
    // order.
    out.u32(static_cast<std::uint32_t>(file.time));
    out.u32(static_cast<std::uint32_t>(file.time >> 32));
  }
  // A one-byte group count, then for each group a 32-byte name field and a 16-bit attribute.
  out.u8(image.groupCount.value_or(static_cast<std::uint8_t>(image.groups.size())));
  for (const GroupImage& group : image.groups) {
    if (group.rawName) {
      out.text(*group.rawName);
    } else {
      out.field(group.name, 32);
    }
    out.u16(static_cast<std::uint16_t>(group.attribute));
  }
  for (const BlockImage& block : image.blocks) {
    // A block header is 8 bytes, tag then record count, followed by the records themselves.
    out.u32(block.tag);
    out.u32(block.count.value_or(static_cast<std::uint32_t>(block.records.size())));
    for (const RecordImage& record : block.records) writeRecordImage(out, record);
  }
  out.text(image.trailing);
  return out.take();
}

}  // namespace zeph::datafile_image
