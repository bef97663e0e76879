/*
 * Lists the members of a ZIP archive and reads the start of one member's content, each through a
 * few bounded positioned reads of a ByteSource. readZipMembers looks for the end record in the
 * file's last kNearEndRead bytes, then in its last kFarEndRead. It parses the central directory
 * that record points to, and walks local headers from offset 0 when that gives no member.
 * readZipContent reads the member's local header again to find where its data begins, then returns
 * stored bytes as they are or inflates deflated ones.
 */
#include "identify/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "formats/byte_io.h"
#include "identify/member_inflate.h"

namespace zeph {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kDirectorySignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kNearEndRead = 1024;
constexpr std::size_t kFarEndRead = kZipEndSearchReach;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;

// Reads up to `length` bytes at `position` into `out`; false when the source fails.
bool readRange(ByteSource& source, std::uint64_t position, std::size_t length,
               std::vector<std::uint8_t>& out) {
  out.resize(length);
  std::optional<std::size_t> got = source.readAt(position, out);
  if (!got) return false;
  // A short read is not a failure here: `out` keeps only the bytes that came, and each caller
  // checks the size it needs.
  out.resize(*got);
  return true;
}

struct EndRecord {
  std::uint64_t directoryOffset = 0;
  std::uint64_t directorySize = 0;
  // The bytes read to find the record, and where they begin: a small archive's directory lies
  // within them and needs no read of its own.
  std::vector<std::uint8_t> tail;
  std::uint64_t tailStart = 0;
};

// Returned by lastByteBefore when the byte does not occur.
constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// Where `byte` last occurs among the first `end` of `bytes`, or kNowhere.
std::size_t lastByteBefore(std::span<const std::uint8_t> bytes, std::uint8_t byte,
                           std::size_t end) {
  // memrchr searches backward, so an `end` of 0 finds nothing and ends the scan.
  const void* found = ::memrchr(bytes.data(), byte, end);
  return found == nullptr ? kNowhere : static_cast<const std::uint8_t*>(found) - bytes.data();
}

std::optional<EndRecord> findEndRecordIn(ByteSource& source, std::size_t window) {
  std::uint64_t size = source.size();
  std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, window));
  std::vector<std::uint8_t> tail;
  if (length < kEndRecordSize || !readRange(source, size - length, length, tail)) return {};
  if (tail.size() < kEndRecordSize) return {};
  // Most bytes of a tail are not the signature's first: only the 'P's are looked at closer.
  for (std::size_t at = tail.size() - kEndRecordSize + 1;
       (at = lastByteBefore(tail, 'P', at)) != kNowhere;) {
    // Candidates come from last to first, since each search ends before the previous hit. In a
    // 1024-byte tail the first search covers bytes 0 to 1002, so a record found at 1002 has all 22
    // bytes at 1002 to 1023.
    if (loadU32(&tail[at]) != kEndSignature) continue;
    // The directory's size is at record offset 12 and its offset at 16. tailStart is computed from
    // the bytes actually read, which may be fewer than asked.
    EndRecord record{loadU32(&tail[at + 16]), loadU32(&tail[at + 12]), {}, size - tail.size()};
    std::uint64_t recordPosition = record.tailStart + at;
    // ZIP64 keeps the real values elsewhere; such archives are read by their local headers.
    if (record.directoryOffset == 0xFFFFFFFF || record.directorySize == 0xFFFFFFFF) return {};
    // A directory that would run past the record's own position is not taken, and the search moves
    // on to an earlier 'P'.
    if (record.directoryOffset + record.directorySize > recordPosition) continue;
    record.tail = std::move(tail);
    return record;
  }
  return {};
}

std::optional<EndRecord> findEndRecord(ByteSource& source) {
  if (std::optional<EndRecord> near = findEndRecordIn(source, kNearEndRead)) return near;
  // A file of at most kNearEndRead bytes was already read whole, so the wider search would only
  // repeat it.
  if (source.size() <= kNearEndRead) return {};
  return findEndRecordIn(source, kFarEndRead);
}

std::vector<ZipMember> parseDirectory(std::span<const std::uint8_t> bytes) {
  std::vector<ZipMember> members;
  std::size_t at = 0;
  while (members.size() < kMaxZipMembers && at + kDirectoryEntrySize <= bytes.size() &&
         loadU32(&bytes[at]) == kDirectorySignature) {
    const std::uint8_t* entry = &bytes[at];
    std::size_t nameLength = loadU16(entry + 28);
    std::size_t skipped = std::size_t{loadU16(entry + 30)} + loadU16(entry + 32);
    // A name running past the bytes read ends the parse, keeping the members before it.
    if (at + kDirectoryEntrySize + nameLength > bytes.size()) break;
    ZipMember member;
    member.name.assign(reinterpret_cast<const char*>(entry + kDirectoryEntrySize), nameLength);
    member.method = loadU16(entry + 10);
    member.compressedSize = loadU32(entry + 20);
    member.localHeader = loadU32(entry + 42);
    members.push_back(std::move(member));
    // Skips the fixed part, name, extra field and comment: a name of 10, extra of 4 and comment of
    // 0 puts the next entry 60 bytes on.
    at += kDirectoryEntrySize + nameLength + skipped;
  }
  return members;
}

std::vector<ZipMember> readDirectory(ByteSource& source, const EndRecord& end) {
  std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end.directorySize, kMaxZipDirectoryBytes));
  std::vector<std::uint8_t> bytes;
  // A failed read yields no members, which sends readZipMembers to the local headers.
  if (!readRange(source, end.directoryOffset, length, bytes)) return {};
  return parseDirectory(bytes);
}

// Walks the local headers from the start of the file while each one tells where the next begins.
std::vector<ZipMember> readLocalHeaders(ByteSource& source) {
  std::vector<ZipMember> members;
  std::uint64_t position = 0;
  std::vector<std::uint8_t> header;
  while (members.size() < kMaxLocalHeaders) {
    if (!readRange(source, position, kLocalHeaderSize + 255, header)) break;
    if (header.size() < kLocalHeaderSize || loadU32(header.data()) != kLocalSignature) break;
    std::size_t nameLength = loadU16(&header[26]);
    std::size_t extraLength = loadU16(&header[28]);
    ZipMember member;
    // A name longer than the 255 extra bytes read is cut to what arrived.
    std::size_t shown = std::min(nameLength, header.size() - kLocalHeaderSize);
    member.name.assign(reinterpret_cast<const char*>(&header[kLocalHeaderSize]), shown);
    member.method = loadU16(&header[8]);
    member.localHeader = position;
    bool streamed = (loadU16(&header[6]) & kDataDescriptorFlag) != 0;
    member.compressedSize = streamed ? UINT64_MAX : loadU32(&header[18]);
    members.push_back(std::move(member));
    // A streamed member's size is unknown, so the next header cannot be located and the walk stops
    // after it.
    if (streamed) break;
    // Name 8, extra 0 and size 100 put the next header 138 bytes on.
    position += kLocalHeaderSize + nameLength + extraLength + members.back().compressedSize;
  }
  return members;
}

}  // namespace

std::optional<std::vector<ZipMember>> readZipMembers(ByteSource& source) {
  std::vector<ZipMember> members;
  if (std::optional<EndRecord> end = findEndRecord(source)) members = readDirectory(source, *end);
  // Also reached when an end record was found but its directory gave no member.
  if (members.empty()) members = readLocalHeaders(source);
  if (members.empty()) return std::nullopt;
  return members;
}

std::optional<std::string> readZipContent(ByteSource& source, const ZipMember& member,
                                          std::size_t limit) {
  std::vector<std::uint8_t> header;
  if (!readRange(source, member.localHeader, kLocalHeaderSize, header) ||
      header.size() < kLocalHeaderSize || loadU32(header.data()) != kLocalSignature) {
    return std::nullopt;
  }
  std::uint64_t dataStart =
      member.localHeader + kLocalHeaderSize + loadU16(&header[26]) + loadU16(&header[28]);
  std::uint64_t available = std::min<std::uint64_t>(member.compressedSize, kMaxZipContentRead);
  std::size_t wanted = static_cast<std::size_t>(
      member.method == kStored ? std::min<std::uint64_t>(available, limit) : available);
  std::vector<std::uint8_t> data;
  if (!readRange(source, dataStart, wanted, data)) return std::nullopt;
  if (member.method == kStored) return std::string(data.begin(), data.end());
  if (member.method == kDeflated) return inflatePrefix(data, limit);
  // Any other compression method gives nothing.
  return std::nullopt;
}

}  // namespace zeph
