// A pattern format's detail, read from real sample files by the shipped definitions' detail
// lines and readers, and from damaged fixtures built here: fields whose bytes are missing or
// invalid are left out, never guessed.
#include "identify/format_detail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "identify/byte_source.h"
#include "identify/file_probe.h"
#include "identify/identify_buffers.h"
#include "patterns/pattern_compiler.h"
#include "support/counting_source.h"
#include "support/indexed_identify.h"
#include "support/shipped_samples.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::sampleBytes;
using testing::shippedCatalogue;
using testing::shownDetail;

// The name of the format the shipped catalogue gives the bytes, and its detail.
struct Described {
  // Name the shipped catalogue gives the bytes, empty when nothing is identified.
  std::string format;
  // Fields joined with single spaces, for example "width=4 height=4 frames=1"; empty when no field
  // could be read.
  std::string detail;
};

// Identifies the bytes against the shipped catalogue, then reads the detail of the format found. A
// failed identification gives two empty strings, so a case that expects a format fails on its
// name, not on a crash.
Described describe(const Bytes& bytes) {
  const FormatCatalogue& catalogue = shippedCatalogue();
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytes);
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
  if (result.record == nullptr) return {};
  // A probe of its own, as an output that shows detail reads it after identification.
  IdentifyBuffers detailBuffers(catalogue);
  // The second probe has fresh buffers, so the detail reader cannot rely on anything
  // identification left in the first set.
  FileProbe probe(source, detailBuffers);
  // The detail readers work from the bytes this first read brings in, and only reach the source
  // when a structure goes on past them.
  EXPECT_TRUE(probe.readFirst());
  Detail detail;
  appendFormatDetail(*result.record, probe, source, detail);
  return {std::string(result.record->nameText()), shownDetail(detail, ' ')};
}

struct SampleCase {
  std::string path;
  std::string format;
  std::string detail;
};

// Lets gtest name a failing row by its sample path, so it does not print the whole struct.
void PrintTo(const SampleCase& row, std::ostream* out) {
  *out << row.path;
}

class SampleDetail : public ::testing::TestWithParam<SampleCase> {};

// Each row names a sample under the shipped samples' directory, the format it must be identified
// as, and its full detail string in the order the definitions write the fields.
TEST_P(SampleDetail, IsReadFromTheFileAsItsProducerWroteIt) {
  const SampleCase& row = GetParam();
  Described described = describe(sampleBytes(row.path));
  EXPECT_EQ(described.format, row.format);
  EXPECT_EQ(described.detail, row.detail);
}

// Values checked against ImageMagick's identify, sox's soxi and file(1).
INSTANTIATE_TEST_SUITE_P(
    Images, SampleDetail,
    ::testing::Values(
        SampleCase{"images/tiny.png", "PNG image",
                   "width=4 height=4 bit_depth=1 colour=palette interlaced=false"},
        SampleCase{"images/tiny.jpg", "JPEG image",
                   "width=4 height=4 bit_depth=8 colour=rgb progressive=false"},
        SampleCase{"images/tiny.gif", "GIF image", "width=4 height=4 frames=1"},
        SampleCase{"images/tiny.bmp", "BMP image", "width=4 height=4 bit_depth=24"},
        SampleCase{"images/tiny.tif", "TIFF image", "width=4 height=4 bit_depth=8 colour=rgb"},
        SampleCase{"images/big.tif", "BigTIFF image", "width=4 height=4 bit_depth=8 colour=rgb"},
        SampleCase{"images/tiny.webp", "WebP image", "width=4 height=4 colour=rgb"},
        SampleCase{"images/tiny.psd", "Photoshop image", "width=4 height=4 bit_depth=8 colour=rgb"},
        SampleCase{"images/tiny.psb", "Photoshop large image",
                   "width=4 height=4 bit_depth=8 colour=rgb"},
        SampleCase{"images/tiny.jp2", "JPEG 2000 image",
                   "brand=jp2 width=4 height=4 bit_depth=8 colour=rgb"},
        SampleCase{"images/tiny.j2k", "JPEG 2000 codestream",
                   "width=16 height=16 bit_depth=8 colour=rgb"},
        SampleCase{"images/tiny.heic", "HEIC image", "brand=heic width=64 height=64"},
        SampleCase{"images/tiny.heif", "HEIF image", "brand=mif1 width=64 height=64"},
        SampleCase{"images/tiny.avif", "AVIF image", "brand=avif width=16 height=16"},
        SampleCase{"images/tiny.ico", "Windows icon", "width=4 height=4 bit_depth=32 images=1"},
        SampleCase{"images/tiny.cur", "Windows cursor", "width=4 height=4 bit_depth=1 images=1"},
        SampleCase{"images/tiny.qoi", "QOI image", "width=4 height=4 colour=rgb"},
        SampleCase{"images/tiny.pcx", "PCX image", "width=4 height=4 bit_depth=24"},
        SampleCase{"images/tiny.tga", "TGA image", "width=4 height=4 bit_depth=24 colour=rgb"},
        SampleCase{"images/cmap.tga", "TGA image", "width=4 height=4 bit_depth=8 colour=palette"},
        SampleCase{"images/tiny.pbm", "Netpbm bitmap", "width=8 height=8 colour=grey bit_depth=1"},
        SampleCase{"images/plain.pgm", "Netpbm greymap",
                   "width=4 height=4 colour=grey bit_depth=8"},
        SampleCase{"images/tiny.ppm", "Netpbm pixmap", "width=4 height=4 colour=rgb bit_depth=8"},
        SampleCase{"images/tiny.pam", "Netpbm PAM image",
                   "width=4 height=4 bit_depth=8 colour=rgb"},
        SampleCase{"images/tiny.ras", "Sun raster image", "width=4 height=4 bit_depth=24"},
        SampleCase{"images/tiny.sgi", "SGI image", "width=4 height=4 bit_depth=8"},
        SampleCase{"images/tiny.xwd", "X window dump image", "width=4 height=4 bit_depth=24"},
        SampleCase{"images/tiny.mng", "MNG animation", "width=4 height=4"},
        SampleCase{"images/tiny.dds", "DirectDraw surface", "width=4 height=4"},
        SampleCase{"images/wide.jpg", "JPEG image",
                   "width=37 height=23 bit_depth=8 colour=rgb progressive=true"},
        SampleCase{"images/wide.png", "PNG image",
                   "width=37 height=23 bit_depth=2 colour=palette interlaced=true"},
        SampleCase{"images/anim.gif", "GIF image", "width=5 height=3 frames=3"},
        SampleCase{"images/lossless.webp", "WebP image", "width=7 height=5 colour=rgba"},
        // Made by hand for want of a writer: no image header box to read.
        SampleCase{"images/tiny.jpx", "JPEG 2000 extended image", ""}));

// Audio samples give rate, channels and sample size. Containers give only the brand or doctype
// their header names.
INSTANTIATE_TEST_SUITE_P(
    Media, SampleDetail,
    ::testing::Values(
        SampleCase{"audio/tone.wav", "RIFF WAVE audio", "sample_rate=8000 channels=1 bits=32"},
        SampleCase{"audio/tone.aiff", "AIFF audio", "sample_rate=8000 channels=1 bits=32"},
        SampleCase{"audio/tone.aifc", "AIFF audio", "sample_rate=8000 channels=1 bits=32"},
        SampleCase{"audio/tone.flac", "FLAC audio", "sample_rate=8000 channels=1 bits=24"},
        SampleCase{"audio/tone.mp3", "MP3 audio",
                   "version=1 layer=3 bitrate=56 sample_rate=44100 channels=1"},
        SampleCase{"audio/frames.mp3", "MP3 audio",
                   "version=1 layer=3 bitrate=64 sample_rate=44100 channels=1"},
        SampleCase{"audio/tone.m4a", "MPEG-4 audio", "brand=M4A"},
        SampleCase{"video/clip.mkv", "Matroska media", "doctype=matroska"},
        SampleCase{"video/clip.webm", "WebM video", "doctype=webm"},
        SampleCase{"video/clip.mp4", "MPEG-4 video", "brand=isom"},
        SampleCase{"video/clip.3gp", "3GPP media", "brand=3gp4"}));

// Some rows read structures away from the start of the file, such as the ZIP end record, the gzip
// name and time, and the PDF trailer or cross-reference stream.
INSTANTIATE_TEST_SUITE_P(
    DocumentsAndData, SampleDetail,
    ::testing::Values(
        SampleCase{"archives/hello.zip", "ZIP archive", "entries=1"},
        SampleCase{"archives/empty.zip", "ZIP archive", "entries=0"},
        SampleCase{"archives/commented.zip", "ZIP archive", "entries=1"},
        SampleCase{"fonts/tiny.ttf", "TrueType font", "name=Untitled1"},
        SampleCase{"fonts/tiny.otf", "OpenType font", "name=Untitled1"},
        SampleCase{"archives/named.gz", "gzip compressed data",
                   "mtime=2020-01-02T03:04:05Z name=hello.txt"},
        // gzip -n keeps neither a name nor a time.
        SampleCase{"archives/hello.gz", "gzip compressed data", ""},
        SampleCase{"documents/page.pdf", "PDF document", "version=1.7 encrypted=false"},
        // One with a classic trailer, one with a cross-reference stream.
        SampleCase{"documents/locked.pdf", "PDF document", "version=1.7 encrypted=true"},
        SampleCase{"documents/lockedstreams.pdf", "PDF document", "version=1.7 encrypted=true"},
        // Its header follows other bytes: no fixed offset holds the version.
        SampleCase{"search/pdf-after-http-header.pdf", "PDF document",
                   "version=1.7 encrypted=false"},
        SampleCase{"databases/hello.sqlite", "SQLite database", "page_size=4096 version=3040001"}));

// Fixtures: a format's own fields over bytes built here.
struct FieldFixture {
  std::string name;
  Bytes bytes;
  std::string detail;
};

TEST(FormatDetail, FieldsReadNumbersTextsAndTailsOrLeaveThemOut) {
  testing::TempDir directory;
  // Worked values for the first fixture: u16be@2 reads FF 01 as 65281; i16le@2 reads it as 0x01FF,
  // 511. The masked field gives 0xFF >> 4 = 15, then & 3 = 3, then + 1 = 4, so the operators apply
  // left to right. Negative offsets count from the end, and u8@5000 lies past every fixture.
  directory.write("main.pat",
                  "[T]\n"
                  "extension = .t\n"
                  "0:2 = \"ZZ\"\n"
                  "detail n = u16be@2\n"
                  "detail sign = i16le@2\n"
                  "detail masked = u8@2 >> 4 & 3 + 1\n"
                  "detail small = u8@3 in 0..1\n"
                  "detail tag = text@4:4 {ABCD: abcd, *: *}\n"
                  "detail only = text@4:4 {ABCD: abcd}\n"
                  "detail end = u32le@-4\n"
                  "detail far = u8@5000\n");
  FormatCatalogue catalogue;
  // Paths in the pattern file are taken relative to the temporary directory, hence the trailing
  // slash.
  PatternCompiler compiler(catalogue, directory.path() + "/");
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  ASSERT_EQ(compiler.errorCount(), 0);
  // The compiled file defines a single format, so it is the first entry of the start list.
  const FormatRecord& format = *catalogue.startList.at(0);
  // Leaving a field out is the expected outcome. Control bytes in a text, a value outside "in
  // 0..1", a text the table cannot map because it has no "*" row, and a read past the end of the
  // file all drop the field. The short fourth file shows the tail overlapping the head: u32le@-4
  // reads 5A 00 01 41 as 0x4101005A, which is 1090584666.
  const FieldFixture fixtures[] = {
      {"every field but the far one",
       {'Z', 'Z', 0xFF, 0x01, 'A', 'B', 'C', 'D', 1, 0, 0, 0},
       "n=65281 sign=511 masked=4 small=1 tag=abcd only=abcd end=1"},
      {"a text the table does not name, padded with NUL",
       {'Z', 'Z', 0x20, 0x00, 'X', 'Y', 0, 0, 2, 0, 0, 0},
       "n=8192 sign=32 masked=3 small=0 tag=XY end=2"},
      {"a text of control bytes and a number out of range",
       {'Z', 'Z', 0x00, 0x07, 1, 2, 3, 4, 0, 0, 0, 0},
       "n=7 sign=1792 masked=1 end=0"},
      {"a file too short for the text: the tail still overlaps the head",
       {'Z', 'Z', 0x00, 0x01, 'A'},
       "n=1 sign=256 masked=1 small=1 end=1090584666"},
      {"a file too short for every field of more than a byte", {'Z', 'Z', 0x01}, "masked=1"},
  };
  for (const FieldFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    IdentifyBuffers buffers(catalogue);
    MemoryByteSource source(fixture.bytes);
    // Each fixture gets its own buffers and probe, so no bytes from an earlier file remain.
    FileProbe probe(source, buffers);
    ASSERT_TRUE(probe.readFirst());
    Detail detail;
    appendFormatDetail(format, probe, source, detail);
    EXPECT_EQ(shownDetail(detail, ' '), fixture.detail);
  }
}

// Builds the PNG signature and an IHDR chunk of length 13 holding the two sides in big-endian
// order.
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(side >> shift));
  }
  // Bit depth 8 and colour type 2 (the rows expect colour=rgb), zero compression, filter and
  // interlace bytes, then four zero bytes where the chunk's CRC goes.
  Bytes rest{8, 2, 0, 0, 0, 0, 0, 0, 0};
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

// A JPEG whose frame header follows `segments` metadata segments of 64 KiB each.
Bytes jpegBehindSegments(std::size_t segments) {
  // Each segment is a marker, a length of 0xFFFF that counts its own two bytes, and 0xFFFF - 2
  // zero bytes. With n segments the frame header therefore starts at 2 + n * 65537.
  Bytes bytes{0xFF, 0xD8};
  for (std::size_t segment = 0; segment < segments; ++segment) {
    Bytes header{0xFF, 0xE1, 0xFF, 0xFF};
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.resize(bytes.size() + 0xFFFF - 2, 0);
  }
  // A progressive frame header of length 17 with precision 8, height 0x30 = 48, width 0x40 = 64
  // and 3 components. The 9 zero bytes that follow are the three components' three bytes each, so
  // the header is exactly 17 bytes long.
  Bytes frame{0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x30, 0x00, 0x40, 0x03};
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  bytes.resize(bytes.size() + 9, 0);
  Bytes end{0xFF, 0xD9};
  bytes.insert(bytes.end(), end.begin(), end.end());
  return bytes;
}

// `size` bytes of `value`, least significant first; bytes past the value's eight are zero.
void appendLittle(Bytes& bytes, std::uint64_t value, int size) {
  for (int index = 0; index < size; ++index) {
    // Only the low 8 bytes come from the value, since shifting a 64-bit value by 64 or more is
    // undefined.
    bytes.push_back(index < 8 ? static_cast<std::uint8_t>(value >> (8 * index)) : 0);
  }
}

// A ZIP archive's end records alone: with `entries` in the end record, and 70000 in a ZIP64 end
// record before it when `zip64`.
Bytes zipEnd(std::uint16_t entries, bool zip64) {
  // A local header signature padded to 64 bytes stands for the archive's body. Nothing before the
  // end records is read for the count.
  Bytes bytes{'P', 'K', 3, 4};
  bytes.resize(64, 0);
  // 64 here, the offset that the ZIP64 locator points back to.
  std::uint64_t record = bytes.size();
  if (zip64) {
    // The ZIP64 end record, whose size field of 44 counts the bytes after it: 4 + 8 + 8 + 8 + 16.
    // Both entry counts are 70000, above what the 16-bit fields can hold.
    appendLittle(bytes, 0x06064B50, 4);
    appendLittle(bytes, 44, 8);
    appendLittle(bytes, 45, 4);
    appendLittle(bytes, 0, 8);
    appendLittle(bytes, 70000, 8);
    appendLittle(bytes, 70000, 8);
    appendLittle(bytes, 0, 16);
    // The ZIP64 locator, with disk 0, the record's offset, and one disk in total.
    appendLittle(bytes, 0x07064B50, 4);
    appendLittle(bytes, 0, 4);
    appendLittle(bytes, record, 8);
    appendLittle(bytes, 1, 4);
  }
  // The classic end record: disk numbers, the entry count twice, then 10 zero bytes for directory
  // size, directory offset and comment length.
  appendLittle(bytes, 0x06054B50, 4);
  appendLittle(bytes, 0, 4);
  appendLittle(bytes, entries, 2);
  appendLittle(bytes, entries, 2);
  appendLittle(bytes, 0, 10);
  return bytes;
}

void appendBig(Bytes& bytes, std::uint64_t value, int size) {
  for (int index = size - 1; index >= 0; --index) {
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
  }
}

// A big-endian BigTIFF file whose first directory, at `directory`, holds the width as a LONG8,
// the height as a SHORT and three sample depths of 16 bits, which fit in the entry.
Bytes bigTiff(std::uint64_t directory) {
  // The big-endian BigTIFF header: version 43, an offset size of 8, two zero bytes, then the
  // 8-byte offset of the first directory.
  Bytes bytes{'M', 'M', 0, 0x2B, 0, 8, 0, 0};
  appendBig(bytes, directory, 8);
  // The directory's 8-byte entry count. No next-directory offset follows the three entries.
  appendBig(bytes, 3, 8);
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint64_t count;
    std::uint64_t value;
  };
  // Entries are 20 bytes each: tag, type, count and an 8-byte value field. A SHORT value sits in
  // the leading bytes of that field, so 0x0102 becomes height 258 and each of the three 0x0010
  // values becomes a depth of 16.
  for (Entry entry : {Entry{256, 16, 1, 70000}, Entry{257, 3, 1, 0x0102000000000000},
                      Entry{258, 3, 3, 0x0010001000100000}}) {
    appendBig(bytes, entry.tag, 2);
    appendBig(bytes, entry.type, 2);
    appendBig(bytes, entry.count, 8);
    appendBig(bytes, entry.value, 8);
  }
  return bytes;
}

// A TrueType font with one table, its naming table, at `offset` (claiming `length` bytes, or its
// own size when 0), whose full name is `name` for the Windows platform.
Bytes fontNamedAt(std::uint32_t offset, const std::string& name, std::uint32_t length = 0) {
  Bytes table;
  // Naming table header (format 0, one record, strings at 18 = 6 + 12) and one record: platform 3,
  // encoding 1, language 0x409, name ID 4. The string is the name in UTF-16BE, each byte widened
  // to two bytes.
  for (std::uint16_t field : {0, 1, 18, 3, 1, 0x409, 4}) appendBig(table, field, 2);
  appendBig(table, name.size() * 2, 2);
  appendBig(table, 0, 2);
  for (char c : name) appendBig(table, static_cast<std::uint8_t>(c), 2);
  // The font header with one table and a 16-byte table record for "name", then its offset and
  // length. resize pads with zeros up to the offset, which must be at least the 28 header bytes or
  // resize would cut the header.
  Bytes bytes{0, 1, 0, 0, 0, 1, 0, 0x10, 0, 0, 0, 0, 'n', 'a', 'm', 'e', 0, 0, 0, 0};
  appendBig(bytes, offset, 4);
  appendBig(bytes, length == 0 ? table.size() : length, 4);
  bytes.resize(offset, 0);
  bytes.insert(bytes.end(), table.begin(), table.end());
  return bytes;
}

struct DamagedCase {
  std::string name;
  Bytes bytes;
  std::string format;
  std::string detail;
};

// Takes its argument by value, so a fixture can be cut without changing the one it came from.
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(FormatDetail, BuiltAndDamagedHeaders) {
  std::size_t head = shippedCatalogue().headBufferSize;
  // With n segments the frame header starts past 2 + n * 0xFFFF, and n = head / 0xFFFF + 1 makes
  // that lie beyond the head buffer's size.
  std::size_t segmentsPastHead = head / 0xFFFF + 1;
  Bytes pngZeroWidth = pngHeader(0, 5);
  Bytes animated = pngHeader(3, 2);
  Bytes control{0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  animated.insert(animated.end(), control.begin(), control.end());
  // Setting the low byte of the comment length to 5 claims a comment that no bytes follow.
  Bytes commentCut = zipEnd(3, false);
  commentCut[commentCut.size() - 2] = 5;
  // The rows expect partial or empty detail whenever the bytes are cut, out of range or
  // inconsistent. A ZIP count of 0xFFFF with no ZIP64 records, a BMP width of -1, a JPEG segment
  // length of 1, a directory or table past the end of the file, and a PNG side of 0 are all left
  // out rather than shown. The cut animated PNG loses its last ten bytes: the CRC, the play count
  // and half of the frame count.
  const DamagedCase cases[] = {
      {"a ZIP64 archive: the count of the ZIP64 end record", zipEnd(0xFFFF, true), "ZIP archive",
       "entries=70000"},
      {"a ZIP archive marked ZIP64 without its records", zipEnd(0xFFFF, false), "ZIP archive", ""},
      {"a ZIP end record whose comment would run past the end", commentCut, "ZIP archive", ""},
      {"an animated PNG: its frames from the animation control chunk", animated, "PNG image",
       "width=3 height=2 bit_depth=8 colour=rgb interlaced=false frames=4"},
      {"an animated PNG cut inside its frame count", cut(animated, animated.size() - 10),
       "PNG image", "width=3 height=2 bit_depth=8 colour=rgb interlaced=false"},
      {"a PNG of zero width", pngZeroWidth, "PNG image",
       "height=5 bit_depth=8 colour=rgb interlaced=false"},
      {"a PNG cut inside its height", cut(pngHeader(7, 9), 22), "PNG image", "width=7"},
      {"a JPEG whose frame header follows a metadata segment", jpegBehindSegments(1), "JPEG image",
       "width=64 height=48 bit_depth=8 colour=rgb progressive=true"},
      {"a JPEG whose frame header lies past the head", jpegBehindSegments(segmentsPastHead),
       "JPEG image", ""},
      {"a JPEG cut inside its frame header", cut(jpegBehindSegments(0), 8), "JPEG image", ""},
      {"a JPEG whose segment length is below 2",
       {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x30,
        0x00, 0x40, 0x03, 0,    0,    0,    0,    0,    0,    0,    0,    0},
       "JPEG image",
       ""},
      {"a GIF without its trailer: its frames are not counted",
       {'G',  'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0, 0, 0,
        0x2C, 0,   0,   0,   0,   3,   0, 2, 0, 0, 2, 1, 0},
       "GIF image",
       "width=3 height=2"},
      {"a big-endian BigTIFF with 64-bit and 16-bit sides", bigTiff(16), "BigTIFF image",
       "width=70000 height=258 bit_depth=16"},
      {"a BigTIFF whose first directory lies past its end", bigTiff(1 << 20), "BigTIFF image", ""},
      {"a font whose naming table follows its glyphs", fontNamedAt(300000, "Far Away"),
       "TrueType font", "name=Far Away"},
      {"a font whose naming table claims a megabyte", fontNamedAt(5000, "Long", 1 << 20),
       "TrueType font", "name=Long"},
      {"a font whose naming table lies past its end", cut(fontNamedAt(300000, "Gone"), 300000),
       "TrueType font", ""},
      {"a BMP of negative width",
       {'B', 'M', 0, 0,    0,    0,    0,    0, 0, 0, 54, 0, 0, 0,  40,
        0,   0,   0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0,  1, 0, 24, 0},
       "BMP image",
       ""},
  };
  for (const DamagedCase& row : cases) {
    SCOPED_TRACE(row.name);
    Described described = describe(row.bytes);
    EXPECT_EQ(described.format, row.format);
    EXPECT_EQ(described.detail, row.detail);
  }
}
using testing::CountingSource;

// The bytes a file's detail costs beyond the first read.
std::size_t bytesReadForDetail(const Bytes& bytes, std::string_view format) {
  // The counting source records how many bytes each read takes. The read for the first probe is
  // taken as the baseline.
  const FormatCatalogue& catalogue = shippedCatalogue();
  CountingSource source(bytes);
  IdentifyBuffers buffers(catalogue);
  FileProbe probe(source, buffers);
  EXPECT_TRUE(probe.readFirst());
  std::size_t first = source.read;
  // The format may sit on any of the three anchor lists, so each is searched by name, and the
  // first record found is used.
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      if (record->nameText() != format) continue;
      Detail detail;
      appendFormatDetail(*record, probe, source, detail);
      // An empty detail would let a reader pass by reading nothing at all, so the format must give
      // at least one field.
      EXPECT_FALSE(detail.empty());
      return source.read - first;
    }
  }
  // A name missing from the catalogue fails the test instead of passing with 0 bytes read.
  ADD_FAILURE() << "no format " << format;
  return 0;
}

// A reader reads on only when the structure it walks goes on past the bytes at hand.
TEST(FormatDetail, ReadsOnOnlyWhereTheStructureGoesOn) {
  Bytes png = pngHeader(640, 480);
  // An IDAT chunk claiming 0x186A0 = 100000 bytes, followed by that many zeros plus four for its
  // CRC. The reader needs nothing past IHDR, so it must not follow the chunk.
  Bytes data{0, 1, 0x86, 0xA0, 'I', 'D', 'A', 'T'};
  png.insert(png.end(), data.begin(), data.end());
  png.resize(png.size() + 100000 + 4, 0);
  EXPECT_EQ(bytesReadForDetail(png, "PNG image"), 0u);
  Bytes jpeg = jpegBehindSegments(0);
  jpeg.resize(jpeg.size() + 100000, 0);
  EXPECT_EQ(bytesReadForDetail(jpeg, "JPEG image"), 0u);
  // Here the frame header follows a 65537-byte segment, so the reader must read on. The 300000
  // trailing zeros must not be read in full: the whole cost stays within 256 KiB.
  Bytes later = jpegBehindSegments(1);
  later.resize(later.size() + 300000, 0);
  std::size_t read = bytesReadForDetail(later, "JPEG image");
  EXPECT_GT(read, 0u);
  EXPECT_LE(read, 256u * 1024);
}

}  // namespace
}  // namespace zeph
