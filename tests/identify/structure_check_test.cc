/*
 * Tests structureHolds, which looks past a format's magic bytes into the structure behind them,
 * for each StructureCheck kind. Helpers build the inputs byte by byte (ADTS frames, ID3v2 tags,
 * DER elements, NE libraries, ARC entries), and holds() wraps them in a MemoryByteSource.
 * Parameterized tables then pair each input with the answer expected for it. A source whose reads
 * fail must give no answer at all rather than true or false. The last tests cover how a format's
 * "check" property line, and not its name, selects the check, and how unknown or repeated check
 * lines are reported.
 */
#include "identify/structure_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "patterns/diagnostics.h"
#include "patterns/property_line.h"
#include "support/format_fixtures.h"

namespace zeph {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An ADTS frame of `length` bytes (header included): MPEG-4, no CRC, AAC LC at 44.1 kHz, mono,
// with the given second byte (F1: MPEG-4 without CRC) and sampling-rate index.
Bytes adtsFrame(std::uint32_t length, std::uint8_t versionByte = 0xF1, unsigned rateIndex = 4) {
  // The payload is filled with 0x21, then bytes 0 to 6 are overwritten with a seven-byte header,
  // so `length` must be at least 7.
  Bytes frame(length, 0x21);
  frame[0] = 0xFF;
  frame[1] = versionByte;
  // The rate index goes in bits 2 to 5, above the fixed 0x40 bits; the default index 4 gives 0x50,
  // and only the index changes between calls.
  frame[2] = static_cast<std::uint8_t>(0x40 | (rateIndex << 2));
  // The 13-bit frame length is split across three bytes: its top two bits go here, the next eight
  // into frame[4], and the low three into the top of frame[5]. For length 100 the three bytes are
  // 0x40, 0x0C and 0x9F.
  frame[3] = static_cast<std::uint8_t>(0x40 | ((length >> 11) & 0x03));
  frame[4] = static_cast<std::uint8_t>(length >> 3);
  frame[5] = static_cast<std::uint8_t>(((length & 0x07) << 5) | 0x1F);
  frame[6] = 0xFC;
  return frame;
}

// An ID3v2.4 tag of `size` bytes after its header (all padding), with a footer when asked.
Bytes id3Tag(std::uint32_t size, bool footer = false) {
  // The size is stored as four 7-bit bytes, most significant first, so 300 becomes 0, 0, 2, 44 (2
  // × 128 + 44). The flag byte 0x10 announces a footer.
  Bytes tag{'I',
            'D',
            '3',
            4,
            0,
            static_cast<std::uint8_t>(footer ? 0x10 : 0),
            static_cast<std::uint8_t>((size >> 21) & 0x7F),
            static_cast<std::uint8_t>((size >> 14) & 0x7F),
            static_cast<std::uint8_t>((size >> 7) & 0x7F),
            static_cast<std::uint8_t>(size & 0x7F)};
  // The body is `size` zero bytes after the 10-byte header; the footer comes after the body and is
  // not counted in the size.
  tag.resize(10 + size, 0);
  if (footer) {
    // The footer mirrors the header with the identifier reversed and repeats the same four size
    // bytes.
    Bytes closing{'3', 'D', 'I', 4, 0, 0x10, tag[6], tag[7], tag[8], tag[9]};
    tag.insert(tag.end(), closing.begin(), closing.end());
  }
  return tag;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz) whose data holds the bytes FF F1.
Bytes mp3FrameHoldingAdtsSync() {
  // 417 bytes is the length of an MPEG-1 layer III frame at 128 kbit/s and 44.1 kHz without
  // padding (144 × 128000 / 44100, rounded down). Two of these in a row therefore sit where an MP3
  // stream's frames would.
  Bytes frame(417, 0x55);
  frame[0] = 0xFF;
  frame[1] = 0xFB;
  frame[2] = 0x90;
  frame[3] = 0x64;
  // This puts an ADTS-looking sync inside the frame data, where a check scanning for FF F1 behind
  // a tag would find it; the table expects such a stream to be rejected.
  frame[100] = 0xFF;
  frame[101] = 0xF1;
  return frame;
}

// Returns structureHolds unchanged: true or false when the bytes tell, nullopt when they cannot be
// read (see AFailedReadLeavesTheFileUntold).
std::optional<bool> holds(StructureCheck check, const Bytes& bytes) {
  MemoryByteSource source(bytes);
  return structureHolds(check, source);
}

struct AdtsCase {
  std::string name;
  Bytes bytes;
  bool holds;
};

// Lets gtest show a failing row by its name instead of dumping its bytes.
void PrintTo(const AdtsCase& row, std::ostream* out) {
  *out << row.name;
}

class AdtsStream : public ::testing::TestWithParam<AdtsCase> {};

TEST_P(AdtsStream, NeedsAValidHeaderAndTheNextOneAtItsFrameLength) {
  const AdtsCase& row = GetParam();
  EXPECT_EQ(holds(StructureCheck::adtsStream, row.bytes), std::optional<bool>(row.holds));
}

// The rows expect a valid header followed either by a second valid header exactly one frame length
// on, or by the file's end. An ID3v2 tag in front is skipped, whatever its size and with or
// without a footer. A 7-byte frame holding only its header is rejected, as are a reserved rate
// index, a nonzero layer and a rate that differs between the first two frames.
INSTANTIATE_TEST_SUITE_P(
    Table, AdtsStream,
    ::testing::Values(
        AdtsCase{"TwoFrames", joined({adtsFrame(100), adtsFrame(90)}), true},
        AdtsCase{"OneFrameFillingTheFile", adtsFrame(100), true},
        AdtsCase{"Mpeg2WithCrc", joined({adtsFrame(100, 0xF8), adtsFrame(90, 0xF8)}), true},
        AdtsCase{"BehindAnId3Tag", joined({id3Tag(300), adtsFrame(100), adtsFrame(90)}), true},
        AdtsCase{"BehindATagLongerThanAPage",
                 joined({id3Tag(9000), adtsFrame(100), adtsFrame(90)}), true},
        AdtsCase{"BehindATagWithAFooter",
                 joined({id3Tag(40, true), adtsFrame(100), adtsFrame(90)}), true},
        AdtsCase{"Mp3FrameBehindTheTag",
                 joined({id3Tag(300), mp3FrameHoldingAdtsSync(), mp3FrameHoldingAdtsSync()}),
                 false},
        AdtsCase{"SecondSyncMissing", joined({adtsFrame(100), Bytes(50, 0x21)}), false},
        AdtsCase{"FrameLongerThanTheFile",
                 [] {
                   // The header still claims 100 bytes, but only 60 remain in the file.
                   Bytes frame = adtsFrame(100);
                   frame.resize(60);
                   return frame;
                 }(),
                 false},
        AdtsCase{"ReservedRateIndex", joined({adtsFrame(100, 0xF1, 13), adtsFrame(90, 0xF1, 13)}),
                 false},
        AdtsCase{"LayerNotZero", joined({adtsFrame(100, 0xF3), adtsFrame(90, 0xF3)}), false},
        AdtsCase{"FrameNoLongerThanItsHeader", joined({adtsFrame(7), adtsFrame(90)}), false},
        AdtsCase{"RateChangesWithinTheStream",
                 joined({adtsFrame(100, 0xF1, 4), adtsFrame(90, 0xF1, 3)}), false},
        AdtsCase{"TagSizeNotIn7BitBytes",
                 [] {
                   Bytes tag = id3Tag(300);
                   // Setting the top bit of a size byte breaks the 7-bit rule, and the row expects
                   // the whole file to be rejected.
                   tag[9] |= 0x80;
                   return joined({tag, adtsFrame(100), adtsFrame(90)});
                 }(),
                 false}));

// A DER element: tag, definite length in the shortest form, content.
Bytes der(std::uint8_t tag, const Bytes& content) {
  // Length bytes follow the DER definite form. Below 128 the length takes one byte; up to 255 it
  // takes a 0x81 prefix and one byte (129 gives 81 81); above that it takes 0x82 and two bytes,
  // most significant first.
  Bytes element{tag};
  std::size_t length = content.size();
  if (length < 0x80) {
    element.push_back(static_cast<std::uint8_t>(length));
  } else if (length < 0x100) {
    element.insert(element.end(), {0x81, static_cast<std::uint8_t>(length)});
  } else {
    element.insert(element.end(), {0x82, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length)});
  }
  element.insert(element.end(), content.begin(), content.end());
  return element;
}

// A private key's SEQUENCE of integers: the version, then `count - 1` integers of which the first
// is as long as a 1024-bit modulus or prime.
Bytes integerKey(unsigned count, std::uint8_t version = 0) {
  // The version is a one-byte INTEGER: 02 01, then the version value.
  Bytes content = der(0x02, {version});
  for (unsigned index = 1; index < count; ++index) {
    // The first integer after the version is 129 bytes with a zero first byte; every later one is
    // 20 bytes. With their tag and length bytes they take 132 and 22 bytes. So integerKey(9) has 3
    // + 132 + 7 × 22 = 289 content bytes, a 0x82 length and 293 bytes in all; integerKey(6) has
    // 223 content bytes and a 0x81 length.
    Bytes value(index == 1 ? 129 : 20, 0x5A);
    value[0] = 0x00;
    Bytes integer = der(0x02, value);
    content.insert(content.end(), integer.begin(), integer.end());
  }
  return der(0x30, content);
}

struct KeyCase {
  std::string name;
  Bytes bytes;
  bool rsa;
  bool dsa;
};

void PrintTo(const KeyCase& row, std::ostream* out) {
  *out << row.name;
}

class DerKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DerKey, IsToldByItsIntegerCount) {
  const KeyCase& row = GetParam();
  // Both checks run on every row: nine integers are expected to be RSA only, six DSA only, and any
  // other count neither.
  EXPECT_EQ(holds(StructureCheck::derRsaPrivateKey, row.bytes), std::optional<bool>(row.rsa));
  EXPECT_EQ(holds(StructureCheck::derDsaPrivateKey, row.bytes), std::optional<bool>(row.dsa));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DerKey,
    ::testing::Values(KeyCase{"RsaHoldsNine", integerKey(9), true, false},
                      KeyCase{"DsaHoldsSix", integerKey(6), false, true},
                      KeyCase{"SevenIsNeither", integerKey(7), false, false},
                      KeyCase{"VersionOneIsNeither", integerKey(9, 1), false, false},
                      KeyCase{"CutShortIsNeither",
                              [] {
                                Bytes key = integerKey(9);
                                // After the pop, the SEQUENCE length claims one byte more than the
                                // file holds.
                                key.pop_back();
                                return key;
                              }(),
                              false, false},
                      KeyCase{"AnythingButIntegersIsNeither",
                              [] {
                                // This builds six elements, the count a DSA key has, but five of
                                // them are OCTET STRINGs (tag 0x04) rather than INTEGERs.
                                Bytes content = der(0x02, {0});
                                for (int index = 0; index < 5; ++index) {
                                  Bytes octets = der(0x04, Bytes(40, 1));
                                  content.insert(content.end(), octets.begin(), octets.end());
                                }
                                return der(0x30, content);
                              }(),
                              false, false},
                      KeyCase{"IndefiniteLengthIsNeither",
                              Bytes{0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00}, false, false}));

struct ZlibCase {
  std::string name;
  Bytes bytes;
  bool holds;
};

void PrintTo(const ZlibCase& row, std::ostream* out) {
  *out << row.name;
}

class ZlibStream : public ::testing::TestWithParam<ZlibCase> {};

TEST_P(ZlibStream, InflatesWithoutAnError) {
  const ZlibCase& row = GetParam();
  EXPECT_EQ(holds(StructureCheck::zlibStream, row.bytes), std::optional<bool>(row.holds));
}

// "hello", compressed and stored.
const Bytes kHelloDeflated{0x78, 0x9C, 0xCB, 0x48, 0xCD, 0xC9, 0xC9,
                           0x07, 0x00, 0x06, 0x2C, 0x02, 0x15};
const Bytes kHelloStored{0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 0x68,
                         0x65, 0x6C, 0x6C, 0x6F, 0x06, 0x2C, 0x02, 0x15};

// A stream cut short is expected to hold as long as what is there inflates without an error. A
// detected error rejects it: a wrong check value, a bad header check, a reserved block type, or a
// header with no data behind it.
INSTANTIATE_TEST_SUITE_P(
    Table, ZlibStream,
    ::testing::Values(
        ZlibCase{"Deflated", kHelloDeflated, true}, ZlibCase{"Stored", kHelloStored, true},
        ZlibCase{"CutInTheMiddle", Bytes(kHelloDeflated.begin(), kHelloDeflated.begin() + 8), true},
        ZlibCase{"WrongCheckValue",
                 [] {
                   Bytes bytes = kHelloDeflated;
                   // A zlib stream ends with a four-byte Adler-32 of the data. Flipping a bit of
                   // its last byte leaves the compressed data intact but makes the check value
                   // wrong.
                   bytes.back() ^= 1;
                   return bytes;
                 }(),
                 false},
        ZlibCase{"StoredLengthsDisagree",
                 [] {
                   Bytes bytes = kHelloStored;
                   bytes[5] = 0x00;
                   return bytes;
                 }(),
                 false},
        ZlibCase{"ReservedBlockType", Bytes{0x78, 0x9C, 0x07, 0x00, 0x00, 0x00}, false},
        ZlibCase{"HeaderAlone", Bytes{0x78, 0x9C}, false},
        ZlibCase{"HeaderCheckWrong", Bytes{0x78, 0x9D, 0xCB, 0x48, 0xCD, 0xC9, 0xC9, 0x07},
                 false}));

struct PdfCase {
  std::string name;
  std::string text;
  bool holds;
};

void PrintTo(const PdfCase& row, std::ostream* out) {
  *out << row.name;
}

class PdfBody : public ::testing::TestWithParam<PdfCase> {};

TEST_P(PdfBody, FollowsAHeaderWithinTheFirstKiB) {
  const PdfCase& row = GetParam();
  // The text is handed over as raw bytes, so embedded NULs and high bytes reach the check
  // unchanged.
  Bytes bytes(row.text.begin(), row.text.end());
  EXPECT_EQ(holds(StructureCheck::pdfBody, bytes), std::optional<bool>(row.holds));
}

// A comment line of bytes above 0x7F, the usual sign that a PDF carries binary data.
const std::string kBinaryComment = "%\xE2\xE3\xCF\xD3\n";
const std::string kObject = "1 0 obj\n<< /Type /Catalog >>\nendobj\n";

// By these rows the header must start within the first KiB (offset 1019 passes, 1020 does not) and
// must carry a version. It must also be followed by a sign of a real body: a binary comment, an
// object holding a binary stream, or an object with a cross-reference table. A plain-text object
// alone, an ASCII comment with a trailer, or "obj" inside a sentence is rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfBody,
    ::testing::Values(
        PdfCase{"BinaryCommentBehindJunk",
                std::string(100, '\0') + "%PDF-1.4\n" + kBinaryComment + kObject, true},
        PdfCase{"ObjectWithABinaryStreamBehindAComment",
                "% made by hand\r\n%PDF-1.7\r\n" + kObject + "stream\n\x80\x01\x00\nendstream\n",
                true},
        PdfCase{"ObjectAndCrossReferenceAFewLinesOn",
                "%PDF-2.0\n%ascii only\n\n" + kObject + "xref\n0 2\n", true},
        PdfCase{"ObjectInPlainTextAlone", "\n%PDF-1.4\n" + kObject, false},
        PdfCase{"HeaderAtTheEndOfTheFirstKiB",
                std::string(1019, ' ') + "%PDF-1.5\n" + kObject + "%%EOF\n", true},
        PdfCase{"HeaderPastTheFirstKiB",
                std::string(1020, ' ') + "%PDF-1.5\n" + kObject + "%%EOF\n", false},
        PdfCase{"HeaderWithoutVersion", "%PDF-\n" + kBinaryComment + kObject, false},
        PdfCase{"TextThatQuotesAHeader",
                "Save it as PDF; the file begins with\n%PDF-1.7\nand a reader shows it.\n", false},
        PdfCase{"AsciiCommentAlone", "%PDF-1.4\n%abcd\ntrailer\n", false},
        PdfCase{"ObjectWordInsideALine", "%PDF-1.4\nsee 1 0 obj in the text\n", false}));

// An MZ file with an NE library at 0x80 whose resource table, right behind the header, lists
// `types` (an id and a count each).
Bytes neLibrary(std::vector<std::pair<std::uint16_t, std::uint16_t>> types,
                std::uint16_t segments = 0, std::uint16_t flags = 0x8300) {
  // Leaves room for the MZ part up to 0x80, a 0x40-byte NE header and the first two bytes of the
  // resource table; put16 grows the buffer as later entries are written.
  Bytes bytes(0x80 + 0x40 + 2, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // Writes 16-bit values least significant byte first, as MZ and NE headers store them.
  auto put16 = [&bytes](std::size_t at, std::uint16_t value) {
    if (bytes.size() < at + 2) bytes.resize(at + 2, 0);
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  // Offset 0x3C of an MZ header points to the new header, here at 0x80.
  put16(0x3C, 0x80);
  bytes[0x80] = 'N';
  bytes[0x81] = 'E';
  // The NE flags word: the default 0x8300 is the library case and 0x0300 the program case in
  // NeFont's table.
  put16(0x80 + 0x0C, flags);
  // The segment count; the "fonts with a code segment" row expects a single segment to rule the
  // file out.
  put16(0x80 + 0x1C, segments);
  // The resource table offset is relative to the NE header, so 0x40 puts the table right behind
  // the header, at 0xC0.
  put16(0x80 + 0x24, 0x40);
  // The resource table opens with its alignment shift count, before the first type entry.
  put16(0x80 + 0x40, 4);
  std::size_t at = 0x80 + 0x42;
  for (auto [type, count] : types) {
    put16(at, type);
    put16(at + 2, count);
    // Each type entry is an 8-byte type header followed by 12 bytes per resource. A type with
    // count 2 therefore moves the next entry 32 bytes on; the resource entries themselves stay
    // zero.
    at += 8 + 12 * std::size_t{count};
  }
  // A zero type id ends the table.
  put16(at, 0);
  return bytes;
}

TEST(NeFont, IsAnNeLibraryOfFontsAlone) {
  struct Case {
    std::string name;
    Bytes bytes;
    bool holds;
  };
  const Case cases[] = {
      {"directory and fonts", neLibrary({{0x8007, 1}, {0x8008, 2}}), true},
      {"fonts and version information", neLibrary({{0x8008, 1}, {0x8010, 1}}), true},
      {"font directory alone", neLibrary({{0x8007, 1}}), false},
      {"fonts and icons", neLibrary({{0x8007, 1}, {0x8008, 1}, {0x8003, 1}}), false},
      {"fonts with a code segment", neLibrary({{0x8007, 1}, {0x8008, 1}}, 1), false},
      {"a program, not a library", neLibrary({{0x8007, 1}, {0x8008, 1}}, 0, 0x0300), false},
      {"table cut by the file's end",
       [] {
         // Cutting at 0x80 + 0x44 keeps the alignment shift and the first type id but drops that
         // type's count.
         Bytes bytes = neLibrary({{0x8007, 1}, {0x8008, 1}});
         bytes.resize(0x80 + 0x44);
         return bytes;
       }(),
       false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(holds(StructureCheck::neFont, row.bytes), std::optional<bool>(row.holds)) << row.name;
  }
}

// An ARC entry of `method` for a file named `name` holding `data`, the header of method 1
// without the original size, then `after`.
Bytes arcEntry(std::uint8_t method, const std::string& name, const std::string& data,
               const Bytes& after = {0x1A, 0x00}) {
  // An entry starts with marker 0x1A and the method, then a 13-byte name field padded with NULs,
  // then a four-byte compressed size, least significant byte first.
  Bytes entry{0x1A, method};
  Bytes field(13, 0);
  std::copy(name.begin(), name.end(), field.begin());
  entry.insert(entry.end(), field.begin(), field.end());
  for (int shift = 0; shift < 32; shift += 8)
    entry.push_back(static_cast<std::uint8_t>(data.size() >> shift));
  entry.insert(entry.end(), 6, 0x11);  // date, time, CRC
  // Every method other than 1 adds a four-byte original size, making its header four bytes longer.
  if (method != 1) {
    for (int shift = 0; shift < 32; shift += 8)
      entry.push_back(static_cast<std::uint8_t>(data.size() >> shift));
  }
  entry.insert(entry.end(), data.begin(), data.end());
  // The default `after`, 1A 00, is an end-of-archive marker; an empty `after` ends the file right
  // after the data.
  entry.insert(entry.end(), after.begin(), after.end());
  return entry;
}

// The first entry's name and size must lead to the next header, or to the file's end: a
// compiled terminfo entry, whose magic is an ARC entry of method 1, has neither.
TEST(StructureCheck, ArcEntryNamesAFileAndLeadsToTheNextHeader) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool holds;
  };
  // This starts with 1A 01, like an ARC entry of method 1, so only the name and the size after it
  // can tell the two apart.
  Bytes terminfo{0x1A, 0x01, 0x17, 0x00, 0x02, 0x00, 0x03, 0x00, 0x02, 0x00, 0x02, 0x00};
  std::string names = "sample|sample terminal";
  terminfo.insert(terminfo.end(), names.begin(), names.end());
  terminfo.resize(80, 0);
  Bytes shortNamedTerminfo = terminfo;
  shortNamedTerminfo[2] = '0';
  // In the "method 1 read with the longer header" row, the short header puts 00 after the data
  // where 0x1A belongs. Only a reader that took four more header bytes would land on the 1A 00
  // marker, so the row expects false.
  const Case cases[] = {
      {"stored by the first versions", arcEntry(1, "HELLO.TXT", "hello\n"), true},
      {"crunched, then another entry", arcEntry(8, "A.C", "xyz", arcEntry(2, "B.C", "b")), true},
      {"a name of twelve bytes", arcEntry(2, "ABCDEFGH.TXT", "x"), true},
      {"no end marker", arcEntry(1, "HELLO.TXT", "hello\n", {}), true},
      {"no name", arcEntry(1, "", "hello\n"), false},
      {"a name with a control byte", arcEntry(2, "A\x02.TXT", "x"), false},
      {"a name field without its NUL", arcEntry(2, "ABCDEFGHI.TXT", "x"), false},
      {"method 1 read with the longer header", arcEntry(1, "A", "xy", {0x00, 0x00, 0x1A, 0x00}),
       false},
      {"data running past the end",
       [] {
         // The header declares 5 data bytes and nothing follows them; dropping the last byte
         // leaves the data one byte short of the file.
         Bytes bytes = arcEntry(3, "A", "hello", {});
         bytes.pop_back();
         return bytes;
       }(),
       false},
      {"a stray byte where the next header belongs", arcEntry(2, "A", "x", {0x00, 0x1A}), false},
      {"method 10", arcEntry(10, "A", "x"), false},
      {"compiled terminfo", terminfo, false},
      {"compiled terminfo with names of 48 bytes", shortNamedTerminfo, false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(holds(StructureCheck::arcEntry, row.bytes), std::optional<bool>(row.holds))
        << row.name;
  }
}

// Holds the bytes, but a read reaching past the first `readable` of them fails.
class FailingPastSource final : public ByteSource {
 public:
  // Keeps a reference to `bytes`, which must outlive the source.
  FailingPastSource(const Bytes& bytes, std::uint64_t readable)
      : bytes_(bytes), readable_(readable) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    // A read whose end passes `readable` fails whole, even when it starts before that point; no
    // partial count is ever returned.
    if (position + buffer.size() > readable_) return std::nullopt;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), buffer.size(),
                buffer.begin());
    return buffer.size();
  }

 private:
  const Bytes& bytes_;
  std::uint64_t readable_;
};

TEST(StructureCheck, AFailedReadLeavesTheFileUntold) {
  // The tag takes 310 bytes and the first frame runs from 310 to 410. With 320 bytes readable, the
  // first header can be read but the second frame's cannot, and the check must give no answer
  // rather than false.
  Bytes stream = joined({id3Tag(300), adtsFrame(100), adtsFrame(90)});
  FailingPastSource source(stream, 320);
  EXPECT_EQ(structureHolds(StructureCheck::adtsStream, source), std::nullopt);
  // The key is 293 bytes long (see integerKey), so any read beyond its first 200 bytes fails.
  Bytes key = integerKey(9);
  FailingPastSource keySource(key, 200);
  EXPECT_EQ(structureHolds(StructureCheck::derRsaPrivateKey, keySource), std::nullopt);
}

// A format is held to the check its "check" line names, whatever its name: a user's "AAC audio"
// without the line is held to none.
TEST(StructureCheck, IsChosenByTheFormatsCheckLine) {
  struct Row {
    std::string_view name;
    std::string_view line;
    StructureCheck check;
  };
  // The keyword and the value are matched without regard to case, and a format without a check
  // line gets none, whatever its name.
  for (Row row : {Row{"AAC audio", "check = adts", StructureCheck::adtsStream},
                  Row{"My stream", "CHECK = ADTS", StructureCheck::adtsStream},
                  Row{"K", "check = der-rsa-key", StructureCheck::derRsaPrivateKey},
                  Row{"K", "check = der-dsa-key", StructureCheck::derDsaPrivateKey},
                  Row{"Z", "check = zlib", StructureCheck::zlibStream},
                  Row{"P", "check = pdf-body", StructureCheck::pdfBody},
                  Row{"F", "check = ne-font", StructureCheck::neFont},
                  Row{"A", "check = arc", StructureCheck::arcEntry},
                  Row{"AAC audio", "", StructureCheck::none},
                  Row{"zlib compressed data", "", StructureCheck::none}}) {
    // Builds a format with one pattern at offset 0; its check comes only from the property line
    // parsed next.
    std::unique_ptr<FormatRecord> format = testing::makeFormat(row.name, {{0, {"x"}}});
    if (!row.line.empty()) {
      EXPECT_EQ(parsePropertyLine(*format, row.line), PropertyResult::accepted);
    }
    EXPECT_EQ(structureCheckOf(*format), row.check) << row.name << " " << row.line;
  }
}

// A check this program does not know is a compiler error, and a second line a warning; the first
// check stands.
TEST(StructureCheck, AnUnknownOrSecondCheckLineIsDiagnosed) {
  FormatRecord format("F", ".f", 0);
  // Only the words listed in the message below are known, so "adts-stream" is rejected as well.
  EXPECT_EQ(parsePropertyLine(format, "check = crc32"), PropertyResult::unknownCheck);
  EXPECT_EQ(parsePropertyLine(format, "check = adts-stream"), PropertyResult::unknownCheck);
  // A rejected line leaves no property behind.
  EXPECT_TRUE(format.properties.empty());
  EXPECT_EQ(parsePropertyLine(format, "check = zlib"), PropertyResult::accepted);
  // The second check line is reported as a duplicate and ignored, so zlib stands.
  EXPECT_EQ(parsePropertyLine(format, "check = adts"), PropertyResult::duplicateProperty);
  EXPECT_EQ(structureCheckOf(format), StructureCheck::zlibStream);
  EXPECT_EQ(propertyMessageText(PropertyResult::unknownCheck)->text,
            "unknown structure check (adts, der-rsa-key, der-dsa-key, zlib, pdf-body, ne-font or "
            "arc)");
}

}  // namespace
}  // namespace zeph
