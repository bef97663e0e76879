/*
 * Builds small file images field by field with the `Bytes` fixture writer and runs each one
 * through identification, checking which built-in executable or object format comes back and
 * whether it is sure or doubtful. Each run sets the catalogue's head buffer size first, builds
 * `IdentifyBuffers` from that catalogue, then wraps the bytes in a byte source for
 * `testing::identifyBytes`. Other sources cover reads that fail past a point and streams that drop
 * the middle of a file. Extra pattern formats show when the built-in analysis gives way, and the
 * last tests call the DOS size and PE optional-header checks directly on raw headers.
 */
#include "identify/header_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "identify/builtin_catalogue.h"
#include "identify/identify_file.h"
#include "identify/stream_byte_source.h"
#include "support/format_fixtures.h"
#include "support/indexed_identify.h"

namespace zeph {
namespace {

using testing::Bytes;

// ---- Fixtures built from header fields -------------------------------------------------------

// An MZ-style image of 3 pages with the given bytes on its last page; 1124 bytes long, so 100
// bytes on the last page make the header's size exact.
Bytes mzStyleImage(std::string_view magic, std::uint16_t lastPageBytes) {
  Bytes bytes(1124);
  // Offsets 0x02, 0x04, 0x08 and 0x0C hold the last-page byte count, the page count, the header
  // size in 16-byte paragraphs (4, so 64 bytes) and the maximum allocation. With 3 pages and 100
  // bytes the image is (3 - 1) * 512 + 100 = 1124 bytes, which is the file length. Passing 600
  // puts more than 511 on the last page, and the cases below expect that to be doubtful.
  bytes.text(0, magic).u16(0x02, lastPageBytes).u16(0x04, 3).u16(0x08, 4).u16(0x0C, 0xFFFF);
  return bytes;
}

// An `MQ` image with a version word at 0x1C. In the table below version 1 is sure and version 0 is
// doubtful, while the size fields stay exact.
Bytes rexImage(std::uint16_t version) {
  Bytes bytes = mzStyleImage("MQ", 100);
  bytes.u16(0x1C, version);
  return bytes;
}

// A 128-byte MZ file whose only other field is the header paragraph count. In the cases, 40
// paragraphs is 640 bytes, which equals the file size plus 512, and that is sure. The value 41
// breaks that equality and is only doubtful.
Bytes mzDeviceDriver(std::uint16_t headerParagraphs) {
  Bytes bytes(128);
  bytes.text(0, "MZ").u16(0x08, headerParagraphs);
  return bytes;
}

// The new-header offset written at 0x3C by `newExecutable`, and the base for every NE, LE, LX and
// PE field offset in the builders below.
constexpr std::uint32_t kNewHeader = 0x80;

// An MZ stub pointing at a new header at 0x80 with the given signature; room for the whole
// 248-byte window behind it.
Bytes newExecutable(std::string_view signature) {
  // The 384-byte file has one page and 0x90 bytes on it, with 4 header paragraphs and the offset
  // at 0x3C pointing to 0x80. The signature is the only byte content of the new header, so each
  // caller adds the fields its format needs.
  Bytes bytes(kNewHeader + 256);
  bytes.text(0, "MZ").u16(0x02, 0x90).u16(0x04, 1).u16(0x08, 4).u32(0x3C, kNewHeader);
  bytes.text(kNewHeader, signature);
  return bytes;
}

// Fields are written relative to the new header: flags at 0x0C, entry segment at 0x16, stack
// segment at 0x1A, segment count at 0x1C and a major Windows version byte at 0x3F. The cases treat
// flag 0x8000 as a library. They also treat entry and stack segments up to and including the
// segment count as plausible.
Bytes neImage(std::uint16_t flags, std::uint16_t entrySegment, std::uint16_t stackSegment,
              std::uint16_t segmentCount, std::uint8_t windowsMajor) {
  Bytes bytes = newExecutable("NE");
  bytes.u16(kNewHeader + 0x0C, flags).u16(kNewHeader + 0x16, entrySegment);
  bytes.u16(kNewHeader + 0x1A, stackSegment).u16(kNewHeader + 0x1C, segmentCount);
  bytes.u8(kNewHeader + 0x3F, windowsMajor);
  return bytes;
}

// An NE library without segments whose resource table, right behind the header, opens with one
// resource of the given type.
Bytes neFont(std::uint16_t firstType, std::uint8_t windowsMajor) {
  // The flags include bit 0x8000, so this is a library with no segments. The word at header offset
  // 0x24 places the resource table 0x40 bytes in, right after the fields written here. At that
  // spot come the word 4, then the first resource type, then a count of 1.
  Bytes bytes = neImage(0x8300, 0, 0, 0, windowsMajor);
  bytes.u16(kNewHeader + 0x24, 0x40).u16(kNewHeader + 0x40, 4).u16(kNewHeader + 0x42, firstType);
  bytes.u16(kNewHeader + 0x44, 1);
  return bytes;
}

// Writes the format level at 0x04, the CPU word 2 at 0x08, module flags at 0x10, the object
// numbers 1 and 2 at 0x18 and 0x20, and an object count of 2 at 0x44. The cases expect a nonzero
// format level to make the result doubtful, and flag 0x8000 to make it a library.
Bytes leImage(std::string_view signature, std::uint32_t flags, std::uint32_t formatLevel) {
  Bytes bytes = newExecutable(signature);
  bytes.u32(kNewHeader + 0x04, formatLevel).u16(kNewHeader + 0x08, 2);
  bytes.u32(kNewHeader + 0x10, flags).u32(kNewHeader + 0x18, 1).u32(kNewHeader + 0x20, 2);
  bytes.u32(kNewHeader + 0x44, 2);
  return bytes;
}

// The two characteristics words differ only in bit 0x2000. In the cases that bit alone moves a PE
// or PL image from the executable format to the library format.
constexpr std::uint16_t kExecutableImage = 0x0102;
constexpr std::uint16_t kLibraryImage = 0x2102;

// The optional header starts 24 bytes into the new header, after the 4-byte signature and the
// 20-byte file header. This builder declares it as 0xE0 = 224 bytes long, with magic 0x010B, image
// base 0x00400000 at +28, the caller's section alignment at +32 and 16 data directories at +92.
// Those are the fields `checkPeOptionalHeader` is tested on at the end.
Bytes peImage(std::string_view signature, std::uint16_t characteristics,
              std::uint32_t sectionAlignment) {
  Bytes bytes = newExecutable(signature);
  constexpr std::size_t optional = kNewHeader + 24;
  bytes.u16(kNewHeader + 0x14, 0xE0).u16(kNewHeader + 0x16, characteristics);
  bytes.u16(optional, 0x010B).u32(optional + 28, 0x00400000).u32(optional + 32, sectionAlignment);
  bytes.u32(optional + 92, 16);
  return bytes;
}

// The 64-bit form declares a 0xF0 = 240-byte optional header, with an 8-byte image base at +24 and
// the directory count at +108. The magic is a parameter so one case can pair PE32 magic with the
// 240-byte size and expect a doubtful result.
Bytes pe64Image(std::uint16_t characteristics, std::uint64_t imageBase, std::uint16_t magic) {
  Bytes bytes = newExecutable(std::string_view("PE\0\0", 4));
  constexpr std::size_t optional = kNewHeader + 24;
  bytes.u16(kNewHeader + 0x14, 0xF0).u16(kNewHeader + 0x16, characteristics);
  bytes.u16(optional, magic).u64(optional + 24, imageBase).u32(optional + 32, 0x1000);
  bytes.u32(optional + 108, 16);
  return bytes;
}

// A 512-byte protected-mode image with level 1 at 0x02, the header size at 0x04 and a file size of
// 512 at 0x06. It also writes two range words, 0x10 at 0x56 and 0x20 at 0x5A. The cases show a P3
// header at level 2 needs a nonzero word at 0x1C. They also show that a stored size of 513, one
// past the file, is doubtful.
Bytes pharLapProtected(std::string_view magic, std::uint16_t headerSize) {
  Bytes bytes(512);
  bytes.text(0, magic).u16(0x02, 1).u16(0x04, headerSize).u32(0x06, 512);
  bytes.u32(0x56, 0x10).u32(0x5A, 0x20);
  return bytes;
}

// The defaults describe a 32-bit little-endian type-2 ELF with version 1, no flags and a 52-byte
// header. Cases override single members with designated initialisers.
struct ElfFields {
  std::uint8_t elfClass = 1;
  bool bigEndian = false;
  std::uint16_t type = 2;
  std::uint32_t version = 1;
  std::uint32_t flags = 0;
  std::uint16_t headerSize = 52;
};

Bytes elfImage(const ElfFields& fields) {
  Bytes bytes(128);
  // The identification bytes are written the same way for every image. Byte 4 is the class, byte 5
  // is the encoding (2 for big-endian, 1 otherwise) and byte 6 is 1.
  bytes
      .text(0,
            "\x7F"
            "ELF")
      .u8(4, fields.elfClass)
      .u8(5, fields.bigEndian ? 2 : 1)
      .u8(6, 1);
  // Only the 64-bit class (2) moves e_flags and e_ehsize to 0x30 and 0x34. Any other class value
  // keeps them at the 32-bit places, 0x24 and 0x28.
  bool wide = fields.elfClass == 2;
  std::size_t flagsAt = wide ? 0x30 : 0x24;
  std::size_t headerSizeAt = wide ? 0x34 : 0x28;
  if (fields.bigEndian) {
    bytes.u16be(0x10, fields.type).u32be(0x14, fields.version).u32be(flagsAt, fields.flags);
    bytes.u16be(headerSizeAt, fields.headerSize);
    if (wide) bytes.u64be(0x20, 64);  // program headers right behind the ELF header
  } else {
    bytes.u16(0x10, fields.type).u32(0x14, fields.version).u32(flagsAt, fields.flags);
    bytes.u16(headerSizeAt, fields.headerSize);
    // Only the 64-bit image gets a program-header offset of 64. The 32-bit image leaves its
    // program-header offset field unwritten.
    if (wide) bytes.u64(0x20, 64);
  }
  return bytes;
}

Bytes deviceDriver(std::uint16_t attributes) {
  Bytes bytes(64);
  // Writes four 0xFF bytes at 0, the attribute word at 4, a strategy offset of 0x12 at 6 and an
  // interrupt offset of 0x20 at 8, in a 64-byte file. The cases expect bit 0x8000 to give a
  // character driver and bit 0x0004 to make it doubtful. They also expect offsets below 0x12, or
  // at or past the file's end, to be doubtful.
  bytes.u32(0, 0xFFFFFFFF).u16(4, attributes).u16(6, 0x12).u16(8, 0x20);
  return bytes;
}

Bytes coffImage(std::uint16_t magic, std::uint16_t flags, std::uint16_t optionalSize) {
  Bytes bytes(256);
  // Offset 0 holds the machine word, 0x10 the optional header size and 0x12 the flags. Flags 2
  // gives the executable formats in the cases and 0 gives the object formats. Only a 0x1C-byte
  // optional header gets the 0x010B magic at 0x14, which starts right after the 20-byte file
  // header.
  bytes.u16(0, magic).u16(0x10, optionalSize).u16(0x12, flags);
  if (optionalSize == 0x1C) bytes.u16(0x14, 0x010B);
  return bytes;
}

Bytes coffWithEarlySymbols(std::uint16_t magic) {
  Bytes bytes = coffImage(magic, 0, 0);
  // Points the symbol table at offset 100 with 5 symbols. For machine 0x014C that is doubtful,
  // while 244 is sure. For 0x8664, 100 is sure with no sections. With 4 sections, the 40-byte
  // section headers run from 20 to 180 and cover 100, and that is doubtful.
  bytes.u32(0x08, 100).u32(0x0C, 5);
  return bytes;
}

// An OMF object whose first record holds 20 bytes (the last its checksum).
Bytes omfImage(bool checksumRight) {
  Bytes bytes(64);
  // The record is type 0x80 with a length of 20 that counts the content and the checksum, so the
  // record spans bytes 0 to 22.
  bytes.u8(0, 0x80).u16(1, 20);
  std::uint8_t sum = 0x80 + 20;
  for (std::size_t offset = 3; offset < 22; ++offset) {
    bytes.u8(offset, static_cast<std::uint8_t>(offset * 7));
    sum = static_cast<std::uint8_t>(sum + offset * 7);
  }
  // The checksum is the negated sum of the type byte, the length byte and the 19 content bytes, so
  // all 23 bytes add up to 0 modulo 256. Adding 1 leaves the sum at 1, which the cases expect to
  // be doubtful.
  bytes.u8(22, static_cast<std::uint8_t>(-sum + (checksumRight ? 0 : 1)));
  return bytes;
}

Bytes aoutImage(std::uint16_t magic, std::uint32_t bssSize) {
  Bytes bytes(128);
  // Writes the magic word at 0, then 16-byte text and data sizes at 4 and 8 and the bss size at
  // 12. Cases then raise single sizes past the 128-byte file, or set the bss size to zero, to get
  // a doubtful result.
  bytes.u16(0, magic).u32(4, 16).u32(8, 16).u32(12, bssSize);
  return bytes;
}

// ---- Running a fixture through identification ------------------------------------------------

struct Outcome {
  // The code and record copied out of an `IdentifyResult`, so tests built from a custom source can
  // reuse `expectOutcome`.
  IdentifyCode code;
  const FormatRecord* record;
};

// The default of 128 bytes is smaller than a new header at 0x80 needs. That makes the analysis
// read the new header from the source, unless a caller passes a larger buffer.
Outcome identifyBytes(const Bytes& bytes, std::uint32_t headBufferSize = 128) {
  FormatCatalogue catalogue;
  // The size goes into the catalogue before `IdentifyBuffers` is built from it, and each call
  // builds its own catalogue, buffers and source.
  catalogue.headBufferSize = headBufferSize;
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytes.span());
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
  return {result.code, result.record};
}

void expectOutcome(const Outcome& outcome, BuiltinFormat format, IdentifyCode code) {
  EXPECT_EQ(outcome.code, code);
  // `ASSERT_NE` returns from this helper only. The two record checks below are then skipped
  // instead of dereferencing null, and the calling test still goes on.
  ASSERT_NE(outcome.record, nullptr);
  // The names are compared first so a wrong format shows readable names in the failure. The
  // pointer check then makes sure the record is the built-in one itself.
  EXPECT_EQ(outcome.record->nameText(), builtinRecord(format).nameText());
  EXPECT_EQ(outcome.record, &builtinRecord(format));
}

// `build` is a function so each run, once per head buffer size, gets freshly built bytes.
struct FormatCase {
  std::string label;
  std::function<Bytes()> build;
  BuiltinFormat expected;
  IdentifyCode code;
};

constexpr IdentifyCode kSure = IdentifyCode::identified;
constexpr IdentifyCode kDoubtful = IdentifyCode::doubtful;
// The explicit length keeps the two NUL bytes. A `string_view` made from the literal alone would
// end after "PE" and write a 2-byte signature.
const std::string_view kPe("PE\0\0", 4);
const std::string_view kPl("PL\0\0", 4);

// The table is the single list of executable fixtures. The first test runs it and the second
// counts it against the built-in executable formats, so a new format needs a sure and a doubtful
// row here.
std::vector<FormatCase> executableCases() {
  using F = BuiltinFormat;
  return {
      {"MZ exact image size", [] { return mzStyleImage("MZ", 100); }, F::dosExecutable, kSure},
      {"ZM exact image size", [] { return mzStyleImage("ZM", 100); }, F::dosExecutable, kSure},
      {"MZ last page over 511", [] { return mzStyleImage("MZ", 600); }, F::dosExecutable,
       kDoubtful},
      {"MP", [] { return mzStyleImage("MP", 100); }, F::oldPharLapExecutable, kSure},
      {"MP last page over 511", [] { return mzStyleImage("MP", 600); }, F::oldPharLapExecutable,
       kDoubtful},
      {"MQ version 1", [] { return rexImage(1); }, F::pharLapRexExecutable, kSure},
      {"MQ version 0", [] { return rexImage(0); }, F::pharLapRexExecutable, kDoubtful},
      {"MZ driver, paragraphs = size + 512", [] { return mzDeviceDriver(40); }, F::mzDeviceDriver,
       kSure},
      {"MZ driver, other paragraphs", [] { return mzDeviceDriver(41); }, F::mzDeviceDriver,
       kDoubtful},
      {"NE program", [] { return neImage(0, 1, 1, 2, 5); }, F::neExecutable, kSure},
      {"NE program for Windows 6", [] { return neImage(0, 1, 1, 2, 6); }, F::neExecutable,
       kDoubtful},
      {"NE program without entry or stack", [] { return neImage(0, 0, 0, 2, 3); }, F::neExecutable,
       kDoubtful},
      {"NE library", [] { return neImage(0x8000, 0, 0, 0, 3); }, F::neLibrary, kSure},
      {"NE library, entry past segments", [] { return neImage(0x8000, 3, 0, 2, 3); }, F::neLibrary,
       kDoubtful},
      // A library of fonts stays one where no pattern format names it better.
      {"NE library of fonts", [] { return neFont(0x8007, 3); }, F::neLibrary, kSure},
      {"NE library of fonts for Windows 6", [] { return neFont(0x8007, 6); }, F::neLibrary,
       kDoubtful},
      {"PE program", [] { return peImage(kPe, kExecutableImage, 0x1000); }, F::windowsExecutable,
       kSure},
      {"PE program, alignment 2^17", [] { return peImage(kPe, kExecutableImage, 0x20000); },
       F::windowsExecutable, kDoubtful},
      {"PE library", [] { return peImage(kPe, kLibraryImage, 16); }, F::windowsLibrary, kSure},
      {"PE library, alignment 8", [] { return peImage(kPe, kLibraryImage, 8); }, F::windowsLibrary,
       kDoubtful},
      {"PE32+ program", [] { return pe64Image(kExecutableImage, 0x140000000, 0x020B); },
       F::windowsExecutable, kSure},
      {"PE32+ library", [] { return pe64Image(kLibraryImage, 0x180000000, 0x020B); },
       F::windowsLibrary, kSure},
      {"PE32+ image base off a 64 KiB boundary",
       [] { return pe64Image(kExecutableImage, 0x140001000, 0x020B); }, F::windowsExecutable,
       kDoubtful},
      {"240-byte optional header with PE32 magic",
       [] { return pe64Image(kExecutableImage, 0x140000000, 0x010B); }, F::windowsExecutable,
       kDoubtful},
      {"PL program", [] { return peImage(kPl, kExecutableImage, 0x1000); }, F::pharLapTntExecutable,
       kSure},
      {"PL program, alignment 0x1800", [] { return peImage(kPl, kExecutableImage, 0x1800); },
       F::pharLapTntExecutable, kDoubtful},
      {"PL library", [] { return peImage(kPl, kLibraryImage, 0x10000); }, F::pharLapTntLibrary,
       kSure},
      {"PL library, alignment 0", [] { return peImage(kPl, kLibraryImage, 0); },
       F::pharLapTntLibrary, kDoubtful},
      {"LE program", [] { return leImage("LE", 0, 0); }, F::leExecutable, kSure},
      {"LE program, format level 1", [] { return leImage("LE", 0, 1); }, F::leExecutable,
       kDoubtful},
      {"LE library", [] { return leImage("LE", 0x8000, 0); }, F::leLibrary, kSure},
      {"LE library, format level 1", [] { return leImage("LE", 0x8000, 1); }, F::leLibrary,
       kDoubtful},
      {"LX program", [] { return leImage("LX", 0, 0); }, F::lxExecutable, kSure},
      {"LX program, format level 1", [] { return leImage("LX", 0, 1); }, F::lxExecutable,
       kDoubtful},
      {"LX library", [] { return leImage("LX", 0x8000, 0); }, F::lxLibrary, kSure},
      {"LX library, format level 1", [] { return leImage("LX", 0x8000, 1); }, F::lxLibrary,
       kDoubtful},
      {"W3 always", [] { return newExecutable("W3"); }, F::leCollection, kSure},
      {"DL", [] { return mzStyleImage("DL", 100); }, F::hpLxExecutable, kSure},
      {"DL last page over 511", [] { return mzStyleImage("DL", 600); }, F::hpLxExecutable,
       kDoubtful},
      {"P2", [] { return pharLapProtected("P2", 0x180); }, F::pharLap286Executable, kSure},
      {"P2 short header", [] { return pharLapProtected("P2", 0x100); }, F::pharLap286Executable,
       kDoubtful},
      {"P3", [] { return pharLapProtected("P3", 0x200); }, F::pharLap386Executable, kSure},
      {"P3 level 2 without its field", [] { return pharLapProtected("P3", 0x200).u16(0x02, 2); },
       F::pharLap386Executable, kDoubtful},
      {"P3 level 2 with its field",
       [] { return pharLapProtected("P3", 0x200).u16(0x02, 2).u32(0x1C, 1); },
       F::pharLap386Executable, kSure},
      {"P3 size past the file", [] { return pharLapProtected("P3", 0x200).u32(0x06, 513); },
       F::pharLap386Executable, kDoubtful},
      {"ELF executable", [] { return elfImage({}); }, F::elfExecutable, kSure},
      {"ELF of type 0", [] { return elfImage({.type = 0}); }, F::elfExecutable, kSure},
      {"ELF of type 7", [] { return elfImage({.type = 7}); }, F::elfExecutable, kDoubtful},
      {"ELF relocatable", [] { return elfImage({.type = 1}); }, F::elfRelocatable, kSure},
      {"ELF relocatable, no version or size",
       [] { return elfImage({.type = 1, .version = 0, .headerSize = 0}); }, F::elfRelocatable,
       kDoubtful},
      {"ELF shared object, header size only", [] { return elfImage({.type = 3, .version = 0}); },
       F::elfSharedObject, kSure},
      {"ELF shared object with flags and no size",
       [] { return elfImage({.type = 3, .flags = 1, .headerSize = 0}); }, F::elfSharedObject,
       kDoubtful},
      {"ELF core", [] { return elfImage({.type = 4}); }, F::elfCore, kSure},
      {"ELF core, no version or size",
       [] { return elfImage({.type = 4, .version = 2, .headerSize = 0}); }, F::elfCore, kDoubtful},
      {"big-endian 32-bit ELF", [] { return elfImage({.bigEndian = true}); }, F::elfExecutable,
       kSure},
      {"big-endian 32-bit ELF, header size only",
       [] { return elfImage({.bigEndian = true, .version = 0}); }, F::elfExecutable, kSure},
      {"64-bit ELF", [] { return elfImage({.elfClass = 2, .headerSize = 64}); }, F::elfExecutable,
       kSure},
      {"big-endian 64-bit ELF",
       [] { return elfImage({.elfClass = 2, .bigEndian = true, .type = 3, .headerSize = 64}); },
       F::elfSharedObject, kSure},
      {"big-endian 64-bit ELF, header size only",
       [] { return elfImage({.elfClass = 2, .bigEndian = true, .version = 0, .headerSize = 64}); },
       F::elfExecutable, kSure},
      {"big-endian 64-bit ELF with flags and a wrong size",
       [] { return elfImage({.elfClass = 2, .bigEndian = true, .flags = 1, .headerSize = 52}); },
       F::elfExecutable, kDoubtful},
      {"COFF executable", [] { return coffImage(0x014C, 2, 0x1C); }, F::coffExecutable, kSure},
      {"COFF executable without optional header", [] { return coffImage(0x014C, 2, 0); },
       F::coffExecutable, kDoubtful},
      {"COFF executable with PE optional header",
       [] {
         // The 0xE0 optional header starts at 0x14, behind the 20-byte file header, so +28, +32
         // and +92 are the image base, section alignment and directory count. Image base 0x10000
         // lies on a 64 KiB boundary, 512 is a power of two from 16 to 65536, and there are 16
         // directories. These are the values `checkPeOptionalHeader` accepts below.
         return coffImage(0x014C, 2, 0xE0)
             .u32(0x14 + 28, 0x10000)
             .u32(0x14 + 32, 512)
             .u32(0x14 + 92, 16);
       },
       F::coffExecutable, kSure},
      {"COFF executable, unknown optional magic",
       [] { return coffImage(0x014C, 2, 0x1C).u16(0x14, 0x0200); }, F::coffExecutable, kDoubtful},
      {"COFF object", [] { return coffImage(0x014C, 0, 0); }, F::coffObject, kSure},
      {"COFF object, symbols at 100", [] { return coffWithEarlySymbols(0x014C); }, F::coffObject,
       kDoubtful},
      {"COFF object, symbols at 244", [] { return coffWithEarlySymbols(0x014C).u32(0x08, 244); },
       F::coffObject, kSure},
      {"COFF object, x86-64", [] { return coffImage(0x8664, 0, 0); }, F::coffObject, kSure},
      {"COFF object, ARM64", [] { return coffImage(0xAA64, 0, 0); }, F::coffObject, kSure},
      // Windows compilers put the symbol table right behind the section table.
      {"COFF object, x86-64, symbols at 100 behind no sections",
       [] { return coffWithEarlySymbols(0x8664); }, F::coffObject, kSure},
      {"COFF object, x86-64, symbols inside the section table",
       [] { return coffWithEarlySymbols(0x8664).u16(0x02, 4); }, F::coffObject, kDoubtful},
      {"COFF executable, x86-64, a.out optional header", [] { return coffImage(0x8664, 2, 0x1C); },
       F::coffExecutable, kDoubtful},
      {"COFF object, optional header of 20", [] { return coffImage(0x014C, 0, 20); }, F::coffObject,
       kDoubtful},
      {"COFF PTX executable", [] { return coffImage(0x0154, 2, 0x1C); }, F::coffPtxExecutable,
       kSure},
      {"COFF PTX executable without optional header", [] { return coffImage(0x0154, 2, 0); },
       F::coffPtxExecutable, kDoubtful},
      {"COFF PTX object", [] { return coffImage(0x0154, 0, 0); }, F::coffPtxObject, kSure},
      {"COFF PTX object, symbols at 100", [] { return coffWithEarlySymbols(0x0154); },
       F::coffPtxObject, kDoubtful},
      {"COFF AIX executable", [] { return coffImage(0x0175, 2, 0x1C); }, F::coffAixExecutable,
       kSure},
      {"COFF AIX executable without optional header", [] { return coffImage(0x0175, 2, 0); },
       F::coffAixExecutable, kDoubtful},
      {"COFF AIX object", [] { return coffImage(0x0175, 0, 0); }, F::coffAixObject, kSure},
      {"COFF AIX object, symbols at 100", [] { return coffWithEarlySymbols(0x0175); },
       F::coffAixObject, kDoubtful},
      {"OMF, checksum right", [] { return omfImage(true); }, F::omfObject, kSure},
      {"OMF, checksum wrong", [] { return omfImage(false); }, F::omfObject, kDoubtful},
      {"OMF, empty first record", [] { return Bytes(64).u8(0, 0x80); }, F::omfObject, kDoubtful},
      {"OMF, first record of 300", [] { return Bytes(64).u8(0, 0x80).u16(1, 300); }, F::omfObject,
       kDoubtful},
      {"character device driver", [] { return deviceDriver(0x8000); }, F::dosCharacterDriver,
       kSure},
      {"character device driver, reserved bit", [] { return deviceDriver(0x8000 | 0x0004); },
       F::dosCharacterDriver, kDoubtful},
      {"block device driver", [] { return deviceDriver(0x0002); }, F::dosBlockDriver, kSure},
      {"block device driver, strategy in the header", [] { return deviceDriver(0).u16(6, 0x11); },
       F::dosBlockDriver, kDoubtful},
      {"block device driver, interrupt past the file", [] { return deviceDriver(0).u16(8, 64); },
       F::dosBlockDriver, kDoubtful},
      {"block device driver, strategy at the file's end", [] { return deviceDriver(0).u16(6, 64); },
       F::dosBlockDriver, kDoubtful},
      {"block device driver, strategy at the last byte", [] { return deviceDriver(0).u16(6, 63); },
       F::dosBlockDriver, kSure},
      {"a.out object", [] { return aoutImage(0x0107, 16); }, F::aoutObject, kSure},
      {"a.out object without bss", [] { return aoutImage(0x0107, 0); }, F::aoutObject, kDoubtful},
      {"a.out pure executable", [] { return aoutImage(0x0108, 16); }, F::aoutPureExecutable, kSure},
      {"a.out pure executable, data past the file",
       [] { return aoutImage(0x0108, 16).u32(8, 128); }, F::aoutPureExecutable, kDoubtful},
      {"a.out demand-paged (ZMAGIC)", [] { return aoutImage(0x010B, 16); },
       F::aoutDemandPagedExecutable, kSure},
      {"a.out demand-paged (QMAGIC)", [] { return aoutImage(0x00CC, 16); },
       F::aoutDemandPagedExecutable, kSure},
      {"a.out demand-paged without text", [] { return aoutImage(0x00CC, 16).u32(4, 0); },
       F::aoutDemandPagedExecutable, kDoubtful},
      {"b.out object", [] { return aoutImage(0x010D, 16); }, F::boutObject, kSure},
      {"b.out object, relocations past the file",
       [] { return aoutImage(0x010D, 16).u32(28, 1000); }, F::boutObject, kDoubtful},
  };
}

// Each fixture is identified with a head buffer too small for the MZ new header (read from the
// file) and with one that holds it (examined in place); both must agree.
TEST(HeaderAnalysis, EveryExecutableFormatIsSureOrDoubtfulAsItsHeaderSays) {
  for (const FormatCase& test : executableCases()) {
    // 128 bytes stops at the new header and 1024 holds it whole. Each size gets its own build of
    // the fixture.
    for (std::uint32_t headBufferSize : {128u, 1024u}) {
      SCOPED_TRACE(test.label + ", head buffer " + std::to_string(headBufferSize));
      expectOutcome(identifyBytes(test.build(), headBufferSize), test.expected, test.code);
    }
  }
}

TEST(HeaderAnalysis, FixturesCoverEveryExecutableFormatSureAndDoubtful) {
  std::set<BuiltinFormat> sure;
  std::set<BuiltinFormat> doubtful;
  for (const FormatCase& test : executableCases()) {
    (test.code == kSure ? sure : doubtful).insert(test.expected);
  }
  // Both counts are tied to `kBuiltinExecutableCount`. A new built-in executable format fails this
  // test until the table has at least one sure and one doubtful fixture for it.
  EXPECT_EQ(sure.size(), kBuiltinExecutableCount);
  // "Collection of LE executables" has no doubtful form.
  EXPECT_EQ(doubtful.size(), kBuiltinExecutableCount - 1);
  EXPECT_EQ(doubtful.count(BuiltinFormat::leCollection), 0u);
}

// An ET_DYN file of 1 KiB with program headers at 64 (an interpreter segment if asked for, then
// a dynamic segment) and its dynamic section at 512, holding `entries` (tag, value) and DT_NULL.
struct DynamicElf {
  // The defaults give a 64-bit little-endian file with an interpreter segment. Cases switch these
  // off one at a time.
  bool wide = true;
  bool bigEndian = false;
  bool interpreter = true;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
};

Bytes dynamicElfImage(const DynamicElf& fields) {
  std::uint16_t headerSize = fields.wide ? 64 : 52;
  Bytes bytes = elfImage({.elfClass = std::uint8_t(fields.wide ? 2 : 1),
                          .bigEndian = fields.bigEndian,
                          .type = 3,
                          .headerSize = headerSize});
  // The ELF header is padded to 1 KiB so the dynamic section at 512 lies within the file.
  bytes.resize(1024);
  // Writes one field of the given width in the file's byte order. Any width other than 2, 4 or 8
  // writes nothing.
  auto field = [&](std::size_t offset, std::uint64_t value, std::size_t width) {
    if (width == 2) fields.bigEndian ? bytes.u16be(offset, value) : bytes.u16(offset, value);
    if (width == 4) fields.bigEndian ? bytes.u32be(offset, value) : bytes.u32(offset, value);
    if (width == 8) fields.bigEndian ? bytes.u64be(offset, value) : bytes.u64(offset, value);
  };
  std::size_t word = fields.wide ? 8 : 4;
  std::size_t entrySize = fields.wide ? 56 : 32;
  std::uint16_t count = fields.interpreter ? 2 : 1;
  // The program headers are placed at 64 by writing e_phoff at 0x20 (64-bit) or 0x1C (32-bit). The
  // word width matches the class.
  field(fields.wide ? 0x20 : 0x1C, 64, word);
  // The entry size is 56 or 32 bytes per program header. A test later overwrites it with 8 to make
  // the table unreadable.
  field(fields.wide ? 0x36 : 0x2A, entrySize, 2);
  field(fields.wide ? 0x38 : 0x2C, count, 2);
  // The dynamic program header follows the interpreter one when there is one. In the 64-bit case
  // that puts it at 64 + 56 = 120.
  std::size_t dynamicHeader = 64 + (fields.interpreter ? entrySize : 0);
  // The p_type value 3 is the standard ELF PT_INTERP, the program interpreter segment.
  if (fields.interpreter) field(64, 3, 4);
  // The p_type value 2 is the standard ELF PT_DYNAMIC.
  field(dynamicHeader, 2, 4);
  // The segment offset sits at +8 in a 64-bit program header and at +4 in a 32-bit one.
  field(dynamicHeader + (fields.wide ? 0x08 : 0x04), 512, word);
  // The file size field is p_filesz, at +0x20 or +0x10. It counts one entry more than given, for
  // the terminating DT_NULL. For example, two 64-bit entries give (2 + 1) * 2 * 8 = 48 bytes.
  field(dynamicHeader + (fields.wide ? 0x20 : 0x10), (fields.entries.size() + 1) * 2 * word, word);
  std::size_t at = 512;
  // Each entry is a tag then a value, one word each, written from 512 upward.
  for (const auto& [tag, value] : fields.entries) {
    field(at, tag, word);
    field(at + word, value, word);
    at += 2 * word;
  }
  return bytes;
}

// These are the standard ELF dynamic tags DT_SONAME and DT_FLAGS_1, the DF_1_PIE bit, and
// DT_NEEDED.
constexpr std::uint64_t kDtSoname = 14;
constexpr std::uint64_t kDtFlags1 = 0x6FFFFFFB;
constexpr std::uint64_t kDf1Pie = 0x08000000;
constexpr std::uint64_t kDtNeeded = 1;

// A program built position-independent is an ET_DYN file like a library; it asks for a program
// interpreter and marks itself (or at least names no shared object), a library names itself.
TEST(HeaderAnalysis, PositionIndependentProgramIsAnExecutableAndALibraryStaysASharedObject) {
  struct Case {
    std::string label;
    DynamicElf fields;
    BuiltinFormat expected;
  };
  // The PIE flags value sets bit 0 as well, so the test needs the PIE bit to be tested on its own
  // and not the whole value compared.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> pie{{kDtNeeded, 1},
                                                                 {kDtFlags1, kDf1Pie | 1}};
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> library{{kDtNeeded, 1},
                                                                     {kDtSoname, 5}};
  // Read together, the rows say: an interpreter plus the PIE flag, or an interpreter and no
  // soname, gives an executable. A soname or a missing interpreter keeps the shared object. A flag
  // after the null entry is not seen, although p_filesz still covers it.
  const std::vector<Case> cases{
      {"PIE flag", {.entries = pie}, BuiltinFormat::elfExecutable},
      {"PIE flag, 32-bit", {.wide = false, .entries = pie}, BuiltinFormat::elfExecutable},
      {"PIE flag, big-endian", {.bigEndian = true, .entries = pie}, BuiltinFormat::elfExecutable},
      {"PIE flag, 32-bit big-endian",
       {.wide = false, .bigEndian = true, .entries = pie},
       BuiltinFormat::elfExecutable},
      {"no flag and no soname", {.entries = {{kDtNeeded, 1}}}, BuiltinFormat::elfExecutable},
      {"library with an interpreter (like the C library)",
       {.entries = library},
       BuiltinFormat::elfSharedObject},
      {"library", {.interpreter = false, .entries = library}, BuiltinFormat::elfSharedObject},
      {"PIE flag but no interpreter",
       {.interpreter = false, .entries = pie},
       BuiltinFormat::elfSharedObject},
      {"flag after the end of the dynamic section",
       {.entries = {{kDtSoname, 5}, {0, 0}, {kDtFlags1, kDf1Pie}}},
       BuiltinFormat::elfSharedObject},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    // Every row is sure, because the split between executable and shared object comes from the
    // dynamic data and not from doubt.
    expectOutcome(identifyBytes(dynamicElfImage(test.fields)), test.expected, kSure);
  }
}

// Program headers pointing past the file, or an absurd entry size, leave the type's own name.
TEST(HeaderAnalysis, DynamicElfWithUnreadableProgramHeadersStaysASharedObject) {
  Bytes pastTheEnd = dynamicElfImage({.entries = {{kDtFlags1, kDf1Pie}}});
  // A program-header offset of 5000 points past the 1024-byte file.
  pastTheEnd.u64(0x20, 5000);
  expectOutcome(identifyBytes(pastTheEnd), BuiltinFormat::elfSharedObject, kSure);
  Bytes tinyEntries = dynamicElfImage({.entries = {{kDtFlags1, kDf1Pie}}});
  // An entry size of 8 is smaller than a 64-bit program header's 56 bytes.
  tinyEntries.u16(0x36, 8);
  expectOutcome(identifyBytes(tinyEntries), BuiltinFormat::elfSharedObject, kSure);
}

TEST(HeaderAnalysis, UnusableNewHeaderOffsetLeavesThePlainDosTests) {
  struct Case {
    std::string label;
    std::uint32_t newHeaderOffset;
  };
  for (const Case& test : {Case{"offset 1", 1}, Case{"offset past the file", 1125}}) {
    SCOPED_TRACE(test.label);
    // A PE header at 0x80 that would be found with a usable offset.
    Bytes bytes = peImage(kPe, kExecutableImage, 0x1000);
    // The resize to 1124 bytes and 3 pages with 100 on the last makes the DOS size exact. After
    // that, the new-header offset alone decides. Offset 1 lies inside the DOS header and 1125 lies
    // past the file, and both give a sure DOS program.
    bytes.resize(1124).u16(0x02, 100).u16(0x04, 3).u32(0x3C, test.newHeaderOffset);
    expectOutcome(identifyBytes(bytes), BuiltinFormat::dosExecutable, kSure);
  }
}

// Holds the bytes, but a read reaching past the first `readable` of them fails, as a disk may.
class FailingPastSource final : public ByteSource {
 public:
  FailingPastSource(std::span<const std::uint8_t> bytes, std::uint64_t readable)
      : bytes_(bytes), readable_(readable) {}
  // Reports the full length, so the analysis believes the bytes beyond `readable` exist and tries
  // to read them.
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    // A read whose end passes `readable` fails whole, with no partial result, even when it begins
    // inside the readable part.
    if (position + buffer.size() > readable_) return std::nullopt;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), buffer.size(),
                buffer.begin());
    return buffer.size();
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t readable_;
};

// The new header beyond the head buffer could not be read: what the head alone suggests (here a
// DOS program whose plain tests pass) must not stand for the file.
TEST(HeaderAnalysis, NewHeaderThatCannotBeReadIsAFileThatCannotBeOpened) {
  for (std::string_view signature : {kPe, std::string_view("NE"), std::string_view("W3")}) {
    SCOPED_TRACE(std::string(signature.substr(0, 2)));
    Bytes bytes = newExecutable(signature);
    // The resize and page fields make the plain DOS size check pass, so only the failed read can
    // decide the outcome.
    bytes.resize(1124).u16(0x02, 100).u16(0x04, 3);
    FormatCatalogue catalogue;
    catalogue.headBufferSize = 128;
    IdentifyBuffers buffers(catalogue);
    // Only the first 0x80 bytes can be read, which is exactly the 128-byte head. Any read of the
    // new header at 0x80 therefore fails.
    FailingPastSource source(bytes.span(), kNewHeader);
    IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
    EXPECT_EQ(result.code, IdentifyCode::cannotOpen);
    EXPECT_EQ(result.record, nullptr);
  }
}

// The program headers of an ET_DYN file are read apart from the head: when they cannot be, the
// file is not called a shared object or a program.
TEST(HeaderAnalysis, ElfProgramHeadersThatCannotBeReadAreAFileThatCannotBeOpened) {
  Bytes bytes = dynamicElfImage({.entries = {{kDtNeeded, 1}}});
  FormatCatalogue catalogue;
  catalogue.headBufferSize = 128;
  IdentifyBuffers buffers(catalogue);
  // With 150 readable bytes the 128-byte head loads. The two 56-byte program headers at 64 end at
  // 64 + 2 * 56 = 176, so reading them fails.
  FailingPastSource source(bytes.span(), 150);
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
  EXPECT_EQ(result.code, IdentifyCode::cannotOpen);
  EXPECT_EQ(result.record, nullptr);
}

// A stream (standard input through a pipe) keeps its head and tail alone; a header it let go of is
// no failed read. The checks that needed it are left undone and the file is still identified:
// a program whose new header went by stays a DOS program nothing confirmed, and ELF headers count
// as missing, as past the file's end.
TEST(HeaderAnalysis, HeadersAStreamLetGoOfLeaveTheirChecksUndone) {
  struct Case {
    std::string label;
    Bytes bytes;
    std::size_t keptHead;
    BuiltinFormat expected;
    IdentifyCode code;
  };
  Bytes pe = peImage(kPe, kExecutableImage, 0x1000);
  // The resize and page fields make the DOS size exact at 1124, so a lost PE header leaves a DOS
  // program whose plain tests pass.
  pe.resize(1124).u16(0x02, 100).u16(0x04, 3);
  Bytes pie = dynamicElfImage({.entries = {{kDtFlags1, kDf1Pie}}});
  // A PE header at 0x80 is let go of when only 128 bytes are kept, which gives a doubtful DOS
  // program. The ELF program headers end at 176, so 128 loses them, while 256 keeps them but not
  // the dynamic section at 512.
  const std::vector<Case> cases{
      {"PE header kept", pe, 1024, BuiltinFormat::windowsExecutable, kSure},
      {"PE header let go of", pe, 128, BuiltinFormat::dosExecutable, kDoubtful},
      {"ELF program headers kept", pie, 1024, BuiltinFormat::elfExecutable, kSure},
      {"ELF program headers let go of", pie, 128, BuiltinFormat::elfSharedObject, kSure},
      {"ELF dynamic section let go of", pie, 256, BuiltinFormat::elfExecutable, kSure},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    FormatCatalogue catalogue;
    catalogue.headBufferSize = 128;
    IdentifyBuffers buffers(catalogue);
    // The first argument is how many head bytes the stream keeps. The whole image is appended
    // before identification starts.
    StreamByteSource source(test.keptHead, 32);
    source.append(test.bytes.span());
    IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
    expectOutcome({result.code, result.record}, test.expected, test.code);
  }
}

// Whether the head buffer reaches past the end of the file must not matter. A new header other
// than PE that the file cuts short leaves the plain DOS tests to decide; a PE header is examined
// with its missing bytes as zeros, as the loader maps it (this one, without an optional header,
// stays doubtful).
TEST(HeaderAnalysis, NewHeaderCutShortByTheFileLeavesThePlainDosTests) {
  struct Case {
    std::string_view signature;
    BuiltinFormat expected;
    IdentifyCode code;
  };
  for (Case test : {Case{std::string_view("W3"), BuiltinFormat::dosExecutable, kSure},
                    Case{std::string_view("NE"), BuiltinFormat::dosExecutable, kSure},
                    Case{kPe, BuiltinFormat::windowsExecutable, kDoubtful}}) {
    for (std::uint32_t headBufferSize : {128u, 1024u}) {
      SCOPED_TRACE(std::string(test.signature.substr(0, 2)) + ", head buffer " +
                   std::to_string(headBufferSize));
      // The signature at 0x80 but only 100 bytes behind it: the window cannot be read whole.
      Bytes bytes = newExecutable(test.signature);
      // The file is 0x80 + 100 = 228 bytes, and one page of 228 bytes makes the DOS size exact.
      // The new header then has 100 bytes instead of its 248-byte window.
      bytes.resize(kNewHeader + 100).u16(0x02, kNewHeader + 100).u16(0x04, 1);
      expectOutcome(identifyBytes(bytes, headBufferSize), test.expected, test.code);
    }
  }
}

// A PE image whose optional header holds `directories` data directories and is just large enough
// for them, with the given alignments: the layout of EFI applications and the kernel's EFI stub.
Bytes peWithDirectories(bool wide, std::uint32_t directories, std::uint32_t sectionAlignment,
                        std::uint32_t fileAlignment) {
  Bytes bytes = newExecutable(kPe);
  constexpr std::size_t optional = kNewHeader + 24;
  // The optional header's fixed part is 96 bytes for PE32 and 112 for PE32+, plus 8 bytes per data
  // directory. For example, six directories in PE32+ make 112 + 48 = 0xA0, and a later case
  // shrinks that by 8 so the sixth no longer fits.
  std::size_t fixedSize = wide ? 112 : 96;
  bytes.u16(kNewHeader + 0x14, static_cast<std::uint16_t>(fixedSize + 8 * directories));
  bytes.u16(kNewHeader + 0x16, kExecutableImage).u16(optional, wide ? 0x020B : 0x010B);
  // File alignment goes at +36, next to the section alignment. The cases compare the two.
  bytes.u32(optional + 32, sectionAlignment).u32(optional + 36, fileAlignment);
  bytes.u32(optional + (wide ? 108 : 92), directories);
  // Only PE32 gets an image base. The PE32+ image base stays unwritten.
  if (!wide) bytes.u32(optional + 28, 0x00400000);
  return bytes;
}

// The smallest PE layout: the PE header at offset 4, inside the DOS header, in a file that ends
// before a whole optional header would (the loader reads the rest as zeros). The section and file
// alignments are 4, the section alignment sharing its bytes with the new-header offset.
Bytes tinyPe(std::size_t size) {
  Bytes bytes(size);
  // The PE signature is at 4, the machine word 0x014C at 8, and the optional header size is 0x60 =
  // 96, the PE32 fixed part with no directories.
  bytes.text(0, "MZ").text(4, kPe).u16(4 + 4, 0x014C).u16(4 + 0x14, 0x60);
  bytes.u16(4 + 0x16, kExecutableImage);
  constexpr std::size_t optional = 4 + 24;
  bytes.u16(optional, 0x010B).u32(optional + 28, 0x00400000);
  // The optional header starts at 28, so the section alignment lands at 28 + 32 = 60 = 0x3C. Its
  // value 4 is also read as the new-header offset and points back at the signature at 4.
  bytes.u32(optional + 32, 4).u32(optional + 36, 4);  // the first is the u32 at 0x3C
  return bytes.resize(size);
}

// A PE signature at 0x40 in a file that ends before the COFF file header does, with a DOS header
// whose image size is the file's.
Bytes peCutInItsFileHeader() {
  Bytes bytes(0x40 + 20);
  // The file is 0x40 + 20 = 84 bytes. The signature takes 4 of them, which leaves 16 of the
  // 20-byte file header. The single 84-byte page makes the DOS size exact, so the plain DOS tests
  // decide.
  bytes.text(0, "MZ").u16(0x02, 0x40 + 20).u16(0x04, 1).u32(0x3C, 0x40).text(0x40, kPe);
  return bytes;
}

// What the loader accepts beyond the usual fixed-size optional headers; what it refuses stays
// doubtful.
TEST(HeaderAnalysis, PeImagesTheLoaderRunsAreSure) {
  struct Case {
    std::string label;
    Bytes bytes;
    BuiltinFormat expected;
    IdentifyCode code;
  };
  using F = BuiltinFormat;
  const Case cases[] = {
      {"PE32+ with six directories (EFI)", peWithDirectories(true, 6, 0x1000, 0x200),
       F::windowsExecutable, kSure},
      {"PE32 with six directories (EFI)", peWithDirectories(false, 6, 0x1000, 0x200),
       F::windowsExecutable, kSure},
      {"PE32+ with no directories", peWithDirectories(true, 0, 0x1000, 0x200), F::windowsExecutable,
       kSure},
      {"PE32+ header too small for its six directories",
       peWithDirectories(true, 6, 0x1000, 0x200).u16(kNewHeader + 0x14, 0xA0 - 8),
       F::windowsExecutable, kDoubtful},
      {"PE32 with 17 directories", peWithDirectories(false, 17, 0x1000, 0x200),
       F::windowsExecutable, kDoubtful},
      {"section alignment 4 equal to the file alignment", peWithDirectories(false, 6, 4, 4),
       F::windowsExecutable, kSure},
      {"section alignment 4 under a larger file alignment", peWithDirectories(false, 6, 4, 0x200),
       F::windowsExecutable, kDoubtful},
      {"section alignment 2^17", peWithDirectories(false, 6, 0x20000, 0x200), F::windowsExecutable,
       kDoubtful},
      {"tiny PE, 97 bytes", tinyPe(97), F::windowsExecutable, kSure},
      {"tiny PE, 252 bytes", tinyPe(252), F::windowsExecutable, kSure},
      {"PE header cut inside its file header", peCutInItsFileHeader(), F::dosExecutable, kSure},
      {"short new header that is not PE", tinyPe(97).text(4, "NE"), F::dosExecutable, kDoubtful},
  };
  for (const Case& test : cases) {
    // A 64-byte head holds only the DOS header, so every PE field is read through the source. With
    // 1024 bytes everything is examined in place.
    for (std::uint32_t headBufferSize : {64u, 1024u}) {
      SCOPED_TRACE(test.label + ", head buffer " + std::to_string(headBufferSize));
      expectOutcome(identifyBytes(test.bytes, headBufferSize), test.expected, test.code);
    }
  }
}

// A file the analysis names by less than its usual header (a PE image the loader accepts, an NE
// library of fonts alone) is left to a pattern format that fully matches it; without one it stays
// the analysis's sure result. A file of the usual header never is.
TEST(HeaderAnalysis, ALesserHeaderYieldsToAFullPatternMatch) {
  struct Case {
    std::string label;
    Bytes bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"EFI stub with a kernel header", peWithDirectories(true, 6, 0x1000, 0x200), "Kernel"},
      {"PE of the usual header", peImage(kPe, kExecutableImage, 0x1000), "Windows executable"},
      {"NE library of fonts", neFont(0x8008, 3), "Windows font"},
      {"NE library of version information", neFont(0x8010, 3), "16bit NE library"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    FormatCatalogue catalogue;
    catalogue.headBufferSize = 1024;
    std::vector<std::string> rejected;
    // The pattern requires "MZ" at 0, the PE signature at 128 (the new header at 0x80) and the
    // bytes 0B 02 at 152, which is 128 + 24, where a little-endian PE32+ magic 0x020B begins.
    testing::addFormat(
        catalogue, AnchorList::start,
        testing::compiledFormat(
            "Kernel", ".krn", {"0:2 = \"MZ\"", "128:4 = 50 45 00 00", "152:2 = 0B 02"}, &rejected));
    // This pattern combines the `ne-font` check with the MZ signature. The cases expect resource
    // type 0x8008 to match it and 0x8010 to be left to the built-in library name.
    testing::addFormat(catalogue, AnchorList::start,
                       testing::compiledFormat("Windows font", ".fon",
                                               {"check = ne-font", "0:2 = \"MZ\""}, &rejected));
    // An empty rejection list shows that every pattern line compiled, so the results below depend
    // on the patterns as written.
    EXPECT_TRUE(rejected.empty());
    IdentifyBuffers buffers(catalogue);
    MemoryByteSource source(test.bytes.span());
    IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
    EXPECT_EQ(result.code, IdentifyCode::identified);
    ASSERT_NE(result.record, nullptr);
    EXPECT_EQ(result.record->nameText(), test.expected);
  }
}

TEST(HeaderAnalysis, PeFollowedByNonZeroBytesIsADoubtfulDosExecutable) {
  // "PEab" has the letters of the PE signature but not its two zero bytes, so no PE analysis
  // applies.
  Bytes bytes = peImage("PEab", kExecutableImage, 0x1000);
  bytes.resize(1124).u16(0x02, 100).u16(0x04, 3);  // the plain DOS tests alone would pass
  expectOutcome(identifyBytes(bytes), BuiltinFormat::dosExecutable, kDoubtful);
}

TEST(HeaderAnalysis, UnknownNewHeaderSignatureLeavesThePlainDosTests) {
  Bytes bytes = newExecutable("XY");
  // The file is 0x80 + 256 = 384 bytes on one page, which makes the DOS size exact, and the
  // unknown "XY" header changes nothing.
  bytes.u16(0x02, 0x80 + 256).u16(0x04, 1);
  expectOutcome(identifyBytes(bytes), BuiltinFormat::dosExecutable, kSure);
}

// Letters that happen to spell an executable's magic make no executable of a text: with nothing
// plausible behind them the file is the text it is. Without text detection the doubtful
// executable is all there is to report.
TEST(HeaderAnalysis, TextBeginningWithAnExecutableMagicIsText) {
  const std::string texts[] = {
      "MZ is how this long line of plain text happens to begin, by chance.\n",
      "MPFR was written in C and is a library for floating-point arithmetic.\n",
      "MQ\n",
      "DLL\n",
      "P2 and P3 are the names of two pages in this note.\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Bytes bytes;
    bytes.text(0, text);
    // With text detection on, the default built-in identification calls each line a Unix text file
    // with certainty.
    expectOutcome(identifyBytes(bytes), BuiltinFormat::textFileUnix, kSure);
    FormatCatalogue catalogue;
    IdentifyBuffers buffers(catalogue);
    MemoryByteSource source(bytes.span());
    // The same bytes with text detection off leave only the doubtful executable candidate.
    IdentifyResult raw =
        testing::identifyBytes(catalogue, buffers, source, {.textDetection = false});
    EXPECT_EQ(raw.code, kDoubtful);
  }
  // A control byte makes it binary, and the doubt stands.
  Bytes binary;
  // The 0x01 byte is what stops text detection from claiming the file.
  binary.text(0, "MZ is how this line begins\x01\n");
  expectOutcome(identifyBytes(binary), BuiltinFormat::dosExecutable, kDoubtful);
}

TEST(HeaderAnalysis, LongOmfRecordBeyondTheHeadBufferSkipsTheChecksum) {
  Bytes bytes(512);
  // The record is 3 + 200 = 203 bytes. That passes a 128-byte head, so the checksum is not checked
  // and the result is sure. It fits in a 256-byte head, where the stray 1 at byte 50 spoils the
  // sum and gives a doubtful result.
  bytes.u8(0, 0x80).u16(1, 200).u8(50, 1);  // the checksum would be wrong
  expectOutcome(identifyBytes(bytes, 128), BuiltinFormat::omfObject, kSure);
  expectOutcome(identifyBytes(bytes, 256), BuiltinFormat::omfObject, kDoubtful);
}

TEST(HeaderAnalysis, HeadersRecognisedByNothingLeaveNoCandidate) {
  struct Case {
    std::string label;
    Bytes bytes;
  };
  // A single disagreeing driver field was only doubtful in the executable table. These rows
  // combine two of them, or use all-ones attributes or a 65536-byte file, and then no candidate
  // survives.
  const Case cases[] = {
      {"OMF first record over 1024", Bytes(64).u8(0, 0x80).u16(1, 0x401)},
      {"ELF magic without the full signature", Bytes(64).text(0,
                                                              "\x7F"
                                                              "EXF")},
      {"0xFFFF without four 0xFF bytes", Bytes(64).u32(0, 0x0000FFFF)},
      {"device driver of 64 KiB", deviceDriver(0x8000).resize(65536)},
      // 0xFF fill, as in a piece of a split archive: a driver's fields mostly disagreeing.
      {"driver attributes all ones", deviceDriver(0xFFFF)},
      {"driver with a reserved bit and its strategy in the header",
       deviceDriver(0x8004).u16(6, 0x11)},
      {"driver with a reserved bit and its interrupt past the file",
       deviceDriver(0x0004).u16(8, 64)},
      {"driver with both entries past the file", deviceDriver(0x8000).u16(6, 64).u16(8, 0xFFFF)},
      {"unknown magic", Bytes(64).u16(0, 0x1234)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    // Each row falls through to the generic binary record, sure.
    expectOutcome(identifyBytes(test.bytes), BuiltinFormat::binaryFile, kSure);
  }
}

// Identification skips the analysis for files whose first bytes it would not look past; any
// first two bytes that lead it on must be among those it is run for.
TEST(HeaderAnalysis, OnlyFilesStartingLikeABuiltinFormatAreWorthAnalysing) {
  for (std::uint8_t filler : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
    // Tries all 65536 first-two-byte pairs over zero and 0xFF fill. Whenever the quick prefix test
    // rejects a pair, the full detection must find nothing as well, which is 131072 detections in
    // all.
    for (std::uint32_t magic = 0; magic <= 0xFFFF; ++magic) {
      std::vector<std::uint8_t> head(4096, filler);
      head[0] = static_cast<std::uint8_t>(magic & 0xFF);
      head[1] = static_cast<std::uint8_t>(magic >> 8);
      if (startsLikeBuiltinFormat(head)) continue;
      std::vector<std::uint8_t> file = head;
      MemoryByteSource source(file);
      BuiltinDetection found = detectBuiltinFormat(head, source);
      ASSERT_EQ(found.record, nullptr) << "magic " << magic << " filler " << int{filler};
    }
  }
  // A byte missing from a very short file counts as zero, as the analysis would read it.
  const std::uint8_t omf[] = {0x80};
  const std::uint8_t elfCut[] = {0x7F};
  const std::uint8_t aoutCut[] = {0xCC};
  // `{0x80}` passes as the OMF record type. `{0xCC}` passes because its missing second byte reads
  // as zero, which gives the a.out word 0x00CC. `{0x7F}` alone and empty input do not pass.
  EXPECT_TRUE(startsLikeBuiltinFormat(omf));
  EXPECT_FALSE(startsLikeBuiltinFormat(elfCut));
  EXPECT_TRUE(startsLikeBuiltinFormat(aoutCut));
  EXPECT_FALSE(startsLikeBuiltinFormat({}));
}

// Each row sits exactly on the edge of one comparison ("more than" against "at least", a wrapping
// sum), so a test turned the wrong way round changes its outcome.
TEST(HeaderAnalysis, ComparisonsHoldAtTheirEdges) {
  struct Case {
    std::string label;
    Bytes bytes;
    std::uint32_t headBufferSize;
    BuiltinFormat expected;
    IdentifyCode code;
  };
  using F = BuiltinFormat;
  // Builds an OMF record of `length` bytes with only the checksum set, at `length + 2`, so the
  // type and length bytes alone sum to zero modulo 256. For 0x100 the checksum is -(0x80 + 0 + 1)
  // = 0x7F.
  auto omfSummed = [](std::uint16_t length) {
    Bytes bytes(length + 16);
    bytes.u8(0, 0x80).u16(1, length);
    bytes.u8(length + 2, static_cast<std::uint8_t>(-(0x80 + (length & 0xFF) + (length >> 8))));
    return bytes;
  };
  // Overrides the CPU word, the two object numbers and the object count of a plain LE program.
  auto leWithObjects = [](std::uint16_t cpu, std::uint32_t eip, std::uint32_t esp,
                          std::uint32_t count) {
    return leImage("LE", 0, 0)
        .u16(kNewHeader + 0x08, cpu)
        .u32(kNewHeader + 0x18, eip)
        .u32(kNewHeader + 0x20, esp)
        .u32(kNewHeader + 0x44, count);
  };
  // The head-buffer rows show the checksum is checked only when the record ends strictly inside
  // the head. Length 125 ends exactly at 128 and is skipped, giving sure. Length 124 ends at 127
  // and is checked, and the stray 1 makes it doubtful. In the LE row, 0xFFFFFFFF + 1 wraps to 0,
  // which the cases expect to be doubtful.
  const Case cases[] = {
      {"OMF first record of exactly 1024 keeps its candidate", Bytes(64).u8(0, 0x80).u16(1, 0x400),
       128, F::omfObject, kDoubtful},
      {"OMF first record of exactly 256 is checksummed", omfSummed(0x100), 512, F::omfObject,
       kSure},
      {"OMF record ending at the head buffer's end skips the checksum",
       Bytes(200).u8(0, 0x80).u16(1, 125).u8(5, 1), 128, F::omfObject, kSure},
      {"OMF record one byte inside the head buffer is checksummed",
       Bytes(200).u8(0, 0x80).u16(1, 124).u8(5, 1), 128, F::omfObject, kDoubtful},
      {"MZ file exactly as long as its full pages", mzStyleImage("MZ", 100).resize(1024), 128,
       F::dosExecutable, kSure},
      {"MZ minimum allocation equal to the maximum",
       mzStyleImage("MZ", 100).resize(5000).u16(0x0A, 5).u16(0x0C, 5), 128, F::dosExecutable,
       kSure},
      {"NE entry and stack segment equal to the segment count", neImage(0, 2, 2, 2, 5), 128,
       F::neExecutable, kSure},
      {"LE CPU type 5, object numbers equal to the object count", leWithObjects(5, 3, 3, 3), 128,
       F::leExecutable, kSure},
      {"LE object numbers summing to 0 in 32 bits", leWithObjects(2, 0xFFFFFFFF, 1, 0xFFFFFFFF),
       128, F::leExecutable, kDoubtful},
      {"P3 range fields equal", pharLapProtected("P3", 0x180).u32(0x56, 7).u32(0x5A, 7), 128,
       F::pharLap386Executable, kSure},
      {"device driver of 65535 bytes", deviceDriver(0x8000).resize(65535), 128,
       F::dosCharacterDriver, kSure},
      {"ELF of unknown data encoding with a 52-byte header", elfImage({.version = 0}).u8(5, 3), 128,
       F::elfExecutable, kSure},
      {"ELF of unknown data encoding without a header size", elfImage({.headerSize = 0}).u8(5, 0),
       128, F::elfExecutable, kDoubtful},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    expectOutcome(identifyBytes(test.bytes, test.headBufferSize), test.expected, test.code);
  }
}

// ---- The shared plausibility tests on their own ----------------------------------------------

TEST(HeaderAnalysis, CheckDosImageSize) {
  struct Case {
    std::string label;
    Bytes header;
    std::uint64_t fileSize;
    bool expected;
  };
  // A bare 64-byte header with 4 paragraphs and maximum allocation 0xFFFF. Each case changes
  // single fields and the file size.
  auto mz = [](std::uint16_t lastPage, std::uint16_t pages) {
    return Bytes(64)
        .text(0, "MZ")
        .u16(0x02, lastPage)
        .u16(0x04, pages)
        .u16(0x08, 4)
        .u16(0x0C, 0xFFFF);
  };
  // The pages give (pages - 1) * 512 + last-page bytes. For example, (3 - 1) * 512 + 511 = 1535
  // passes. With 0 pages the multiplication wraps to 0xFFFFFE00 in 32 bits, and 0x10 more gives
  // 0xFFFFFE10. A relocation table must start at 0x1C or later. The last row would equal the exact
  // size 1124 if the file size were cut to 32 bits.
  const Case cases[] = {
      {"exact size", mz(100, 3), 1124, true},
      {"exact size with 511 on the last page", mz(511, 3), 1535, true},
      {"exact size with 512 on the last page", mz(512, 3), 1536, false},
      {"no pages wraps to 0xFFFFFE00", mz(0x10, 0).u16(0x08, 0), 0xFFFFFE10, true},
      {"larger file", mz(100, 3), 5000, true},
      {"file shorter than the pages", mz(100, 3), 1000, false},
      {"header of one paragraph", mz(100, 3).u16(0x08, 1), 5000, false},
      {"minimum allocation over maximum", mz(100, 3).u16(0x0A, 2).u16(0x0C, 1), 5000, false},
      {"relocations with their table in the header", mz(100, 3).u16(0x06, 1).u16(0x18, 0x1B), 1124,
       false},
      {"relocations with their table behind the header", mz(100, 3).u16(0x06, 1).u16(0x18, 0x1C),
       1124, true},
      {"size past 4 GiB is not cut to 32 bits", mz(100, 3).u16(0x08, 0),
       1124 + (std::uint64_t{1} << 32), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(checkDosImageSize(test.header.span(), test.fileSize), test.expected);
  }
}

TEST(HeaderAnalysis, CheckPeOptionalHeader) {
  // The image base is at +28, the section alignment at +32 and the directory count at +92, in a
  // 224-byte PE32 optional header.
  auto optional = [](std::uint32_t imageBase, std::uint32_t directories, std::uint32_t alignment) {
    return Bytes(224).u16(0, 0x010B).u32(28, imageBase).u32(92, directories).u32(32, alignment);
  };
  struct Case {
    std::string label;
    Bytes header;
    bool expected;
  };
  // Accepted alignments are powers of two from 16 to 65536. The image base must be a multiple of
  // 0x10000, and the directory count must be 16 here.
  const Case cases[] = {
      {"typical program", optional(0x400000, 16, 0x1000), true},
      {"alignment 16", optional(0x10000, 16, 16), true},
      {"alignment 65536", optional(0x10000, 16, 65536), true},
      {"alignment 8", optional(0x10000, 16, 8), false},
      {"alignment 2^17", optional(0x10000, 16, 0x20000), false},
      {"alignment not a power of two", optional(0x10000, 16, 0x3000), false},
      {"image base off a 64 KiB boundary", optional(0x401000, 16, 0x1000), false},
      {"15 directories", optional(0x400000, 15, 0x1000), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(checkPeOptionalHeader(test.header.span()), test.expected);
  }
  EXPECT_FALSE(checkPeOptionalHeader({}));  // nothing to read: no plausible header
}

TEST(HeaderAnalysis, CheckPe64OptionalHeader) {
  auto optional = [](std::uint64_t imageBase, std::uint32_t directories, std::uint32_t alignment) {
    // The 64-bit layout puts the image base at +24, 8 bytes wide, and the directory count at +108.
    // Alignment stays at +32.
    return Bytes(240).u16(0, 0x020B).u64(24, imageBase).u32(108, directories).u32(32, alignment);
  };
  // The failing calls each break one rule: 0x140008000 is not a multiple of 0x10000, 17
  // directories is too many, and 0x20000 is above the largest accepted alignment.
  EXPECT_TRUE(checkPe64OptionalHeader(optional(0x140000000, 16, 0x1000).span()));
  EXPECT_FALSE(checkPe64OptionalHeader(optional(0x140008000, 16, 0x1000).span()));
  EXPECT_FALSE(checkPe64OptionalHeader(optional(0x140000000, 17, 0x1000).span()));
  EXPECT_FALSE(checkPe64OptionalHeader(optional(0x140000000, 16, 0x20000).span()));
}

}  // namespace
}  // namespace zeph
