// Detail of documents and archives whose facts lie at their end or behind fields of varying
// size: a PDF's encryption, a ZIP archive's entry count, a gzip member's file name.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "formats/byte_io.h"
#include "identify/detail_readers.h"

namespace zeph {

namespace {

std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

namespace {

// The header a reader finds within the first KiB, also behind other bytes.
constexpr std::size_t kPdfHeaderReach = 1024;

void readPdfVersion(std::string_view head, Detail& out) {
  std::size_t header = head.substr(0, kPdfHeaderReach).find("%PDF-");
  if (header == std::string_view::npos || head.size() < header + 8) return;
  std::string_view version = head.substr(header + 5, 3);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(version[0]) && version[1] == '.' && digit(version[2])) {
    addDetail(out, "version", std::string(version));
  }
}

}  // namespace

// PDF: the header's version, and "encrypted" from the last trailer. A classic trailer dictionary
// names /Encrypt when the document is encrypted; a cross-reference stream's dictionary does, and is
// told only when the last startxref points into the tail. Otherwise the field is left out.
void readPdfDetail(const DetailBytes& bytes, Detail& out) {
  readPdfVersion(asText(bytes.head), out);
  std::string_view tail = asText(bytes.tail);
  std::size_t startxref = tail.rfind("startxref");
  if (startxref == std::string_view::npos) return;
  std::size_t trailer = tail.rfind("trailer", startxref);
  std::size_t from = trailer;
  if (trailer == std::string_view::npos) {
    std::size_t digits = tail.find_first_of("0123456789", startxref);
    if (digits == std::string_view::npos) return;
    std::uint64_t offset = 0;
    for (std::size_t at = digits;
         at < tail.size() && at < digits + 20 && tail[at] >= '0' && tail[at] <= '9'; ++at) {
      offset = offset * 10 + static_cast<std::uint64_t>(tail[at] - '0');
    }
    std::uint64_t tailStart = bytes.fileSize - tail.size();
    if (offset < tailStart || offset >= bytes.fileSize) return;
    from = static_cast<std::size_t>(offset - tailStart);
  }
  if (from >= startxref) return;
  bool encrypted = tail.substr(from, startxref - from).find("/Encrypt") != std::string_view::npos;
  addDetail(out, "encrypted", encrypted ? "true" : "false");
}

namespace {

constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kEndRecordEntries = 10;
constexpr std::size_t kEndRecordComment = 20;
constexpr std::size_t kZip64Locator = 20;
constexpr std::size_t kZip64LocatorRecord = 8;
constexpr std::size_t kZip64Entries = 32;
constexpr std::size_t kZip64Record = 56;

}  // namespace

// ZIP: the entry count of the end of central directory record, which the archive's last bytes
// hold with its comment; a count that does not fit 16 bits comes from the ZIP64 record.
void readZipDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> tail = bytes.tail;
  if (tail.size() < kEndRecord) return;
  for (std::size_t at = tail.size() - kEndRecord + 1; at-- > 0;) {
    FieldView record(tail.subspan(at));
    if (record.u32(0) != 0x06054B50) continue;
    // The record's comment runs to the end of the file: a signature elsewhere is inside a member.
    if (at + kEndRecord + record.u16(kEndRecordComment) != tail.size()) continue;
    std::uint16_t entries = record.u16(kEndRecordEntries);
    if (entries != 0xFFFF) return addDetailNumber(out, "entries", entries);
    if (at < kZip64Locator) return;
    FieldView locator(tail.subspan(at - kZip64Locator));
    if (locator.u32(0) != 0x07064B50) return;
    std::uint64_t position = locator.u64(kZip64LocatorRecord);
    std::uint64_t tailStart = bytes.fileSize - tail.size();
    if (tail.size() < kZip64Record || position < tailStart ||
        position - tailStart > tail.size() - kZip64Record) {
      return;
    }
    FieldView zip64(tail.subspan(static_cast<std::size_t>(position - tailStart)));
    if (zip64.u32(0) == 0x06064B50) addDetailNumber(out, "entries", zip64.u64(kZip64Entries));
    return;
  }
}

namespace {

constexpr std::size_t kGzipHeader = 10;
constexpr std::size_t kGzipTime = 4;
constexpr std::uint8_t kGzipExtra = 0x04;
constexpr std::uint8_t kGzipName = 0x08;
constexpr std::size_t kMaxGzipName = 255;

}  // namespace

// A time in seconds since 1970 as ISO 8601 writes it in UTC ("2020-01-02T03:04:05Z"): the
// moment shown as the same text to every reader, JSON's included, whatever the time zone.
std::string utcTime(std::uint32_t since1970) {
  using namespace std::chrono;
  sys_seconds moment{seconds{since1970}};
  sys_days day = floor<days>(moment);
  year_month_day date(day);
  hh_mm_ss<seconds> time(moment - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// gzip: the modification time the header keeps (0 when none was kept), and the original file
// name, when the header keeps one in plain ASCII.
void readGzipDetail(const DetailBytes& bytes, Detail& out) {
  std::span<const std::uint8_t> head = bytes.head;
  if (head.size() < kGzipHeader) return;
  if (std::uint32_t mtime = FieldView(head).u32(kGzipTime); mtime != 0) {
    addDetail(out, "mtime", utcTime(mtime));
  }
  if ((head[3] & kGzipName) == 0) return;
  std::size_t at = kGzipHeader;
  if ((head[3] & kGzipExtra) != 0) {
    if (head.size() < at + 2) return;
    at += 2 + FieldView(head).u16(at);
  }
  if (at >= head.size()) return;
  std::string_view rest = asText(head.subspan(at));
  std::size_t end = rest.find('\0');
  if (end == std::string_view::npos || end == 0 || end > kMaxGzipName) return;
  std::string_view name = rest.substr(0, end);
  // The name is Latin-1; only what every output can show as it is.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    addDetail(out, "name", std::string(name));
  }
}

}  // namespace zeph
