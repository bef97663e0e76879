// The pattern files zeph ships: they compile cleanly, and every definition recognises a sample
// of its format (and only that format) through the real identification.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/datafile.h"
#include "formats/format_catalogue.h"
#include "formats/mime_type.h"
#include "formats/text_kind_property.h"
#include "identify/byte_source.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "identify/identify_result.h"
#include "identify/text_kind_stage.h"
#include "patterns/pattern_compiler.h"
#include "platform/files.h"
#include "support/container_fixtures.h"
#include "support/indexed_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::identifyBytes;
using testing::identifyFile;

// Sample files are built byte by byte; the writers chain.
struct Bytes {
  // The sample's bytes in order; every writer appends at the end and returns *this, so calls
  // chain.
  std::vector<std::uint8_t> data;

  Bytes& text(std::string_view chars) {
    // Each char is appended as its byte value, with no terminator.
    for (char c : chars) data.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  // Hexadecimal pairs; blanks between them are ignored.
  Bytes& hex(std::string_view pairs) {
    std::string digits;
    for (char c : pairs) {
      if (c != ' ') digits += c;
    }
    // Blanks are removed before pairing, so "4B0 3" reads as the pairs 4B and 03. An odd digit
    // left over at the end is dropped because the loop needs both digits of a pair, and std::stoi
    // throws on a pair that is not hexadecimal.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
      data.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return *this;
  }
  Bytes& byte(std::uint8_t value) {
    data.push_back(value);
    return *this;
  }
  // Little-endian writers put the low byte first: u16le(0x1234) gives 34 12, and u32le, built from
  // two of them, turns 0x11223344 into 44 33 22 11. The big-endian pair writes the same bytes
  // reversed.
  Bytes& u16le(std::uint16_t value) { return byte(value & 0xFF).byte(value >> 8); }
  Bytes& u32le(std::uint32_t value) { return u16le(value & 0xFFFF).u16le(value >> 16); }
  Bytes& u16be(std::uint16_t value) { return byte(value >> 8).byte(value & 0xFF); }
  Bytes& u32be(std::uint32_t value) { return u16be(value >> 16).u16be(value & 0xFFFF); }
  Bytes& append(const Bytes& more) {
    data.insert(data.end(), more.data.begin(), more.data.end());
    return *this;
  }
  // Extends the sample with `filler` bytes up to `size` bytes.
  Bytes& padTo(std::size_t size, std::uint8_t filler = 0) {
    // padTo never shortens a sample: one already at or past size is left as it is.
    if (data.size() < size) data.resize(size, filler);
    return *this;
  }
  std::size_t size() const { return data.size(); }
};

// Bitwise CRC-32 over the reflected polynomial 0xEDB88320, the checksum ZIP and PNG both store:
// the register starts at all ones and is inverted at the end. 0 - (crc & 1) is all ones when the
// low bit is set and zero otherwise, so the polynomial is applied only after shifting out a 1.
std::uint32_t crc32(std::string_view chars) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : chars) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

struct Member {
  // Name and content are views, so the strings they show must outlive the zipArchive call that
  // reads them.
  std::string_view name;
  std::string_view content;
};

// A ZIP archive of stored (uncompressed) members, as the first member of an OpenDocument file
// must be written.
Bytes zipArchive(std::initializer_list<Member> members, std::string_view comment = {}) {
  constexpr std::uint16_t kDate = 0x21;  // 1980-01-01
  Bytes out;
  Bytes central;
  for (const Member& member : members) {
    // Each member's local header begins where out ends before it is written; its central-directory
    // entry stores that offset.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32(member.content);
    const auto size = static_cast<std::uint32_t>(member.content.size());
    const auto nameLength = static_cast<std::uint16_t>(member.name.size());
    // A local header takes 30 bytes before the name: the 4 signature bytes, five 16-bit fields,
    // the CRC and both sizes, and two 16-bit lengths. The sizes are equal because members are
    // stored, and the extra-field length is zero, so the content follows the name directly.
    out.hex("50 4B 03 04").u16le(10).u16le(0).u16le(0).u16le(0).u16le(kDate);
    out.u32le(crc).u32le(size).u32le(size).u16le(nameLength).u16le(0);
    out.text(member.name).text(member.content);
    // Central entries collect apart from the members, 46 bytes plus the name each, and are
    // appended only once every member is written.
    central.hex("50 4B 01 02").u16le(20).u16le(10).u16le(0).u16le(0).u16le(0).u16le(kDate);
    central.u32le(crc).u32le(size).u32le(size).u16le(nameLength).u16le(0).u16le(0);
    central.u16le(0).u16le(0).u32le(0).u32le(offset).text(member.name);
  }
  // out now holds the members alone, so its size is where the central directory begins.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  const auto count = static_cast<std::uint16_t>(members.size());
  out.append(central);
  // The end record gives the member count twice, then the directory's size and offset, then the
  // comment's length and text. The 16-bit casts hold only up to 65535 members or comment bytes.
  out.hex("50 4B 05 06").u16le(0).u16le(0).u16le(count).u16le(count);
  out.u32le(static_cast<std::uint32_t>(central.size())).u32le(centralOffset);
  out.u16le(static_cast<std::uint16_t>(comment.size())).text(comment);
  return out;
}

// An Office package whose document part's local header begins `partAt` bytes in, after the
// package relations padded to put it there.
Bytes officePackageWithPartAt(std::size_t partAt) {
  constexpr std::string_view kRelations = "_rels/.rels";
  // The first member's local header is 30 bytes plus its 11-byte name, so padding it with partAt -
  // 41 spaces puts the next local header at partAt; 4061 gives 4020 spaces. partAt must be at
  // least 41, since the unsigned subtraction would wrap below it.
  const std::string padding(partAt - 30 - kRelations.size(), ' ');
  return zipArchive({{kRelations, padding}, {"word/document.xml", "<w:document/>"}});
}

// An XML file whose "<svg" root element begins `rootAt` bytes in, after a declaration and a
// comment padded to put it there.
Bytes xmlWithSvgRootAt(std::size_t rootAt) {
  std::string prolog = "<?xml version=\"1.0\"?>\n<!--";
  constexpr std::string_view kCommentEnd = "-->\n";
  // The prolog is 26 bytes and the comment end 4, so rootAt - 30 filler bytes put "<svg" at byte
  // rootAt; 4091 writes 4061 of them. rootAt must be at least 30.
  prolog.append(rootAt - prolog.size() - kCommentEnd.size(), 'x').append(kCommentEnd);
  return Bytes{}.text(prolog).text("<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
}

Bytes pngChunk(std::string_view type, const Bytes& content) {
  std::string crcInput(type);
  crcInput.append(content.data.begin(), content.data.end());
  Bytes chunk;
  // The length field counts the content only, and the CRC covers the type and the content but not
  // the length.
  chunk.u32be(static_cast<std::uint32_t>(content.size())).text(type).append(content);
  return chunk.u32be(crc32(crcInput));
}

// A 1x1 grey PNG; without its IEND chunk when `complete` is false.
Bytes pngImage(bool complete) {
  Bytes header;
  // IHDR content is 13 bytes: a width and a height of one pixel each, then five one-byte fields.
  header.u32be(1).u32be(1).hex("08 00 00 00 00");
  Bytes pixels;  // zlib: one stored block holding filter byte 0 and one pixel, then Adler-32
  pixels.hex("78 01 01 02 00 FD FF 00 00 00 02 00 01");
  Bytes png;
  // Signature, IHDR and IDAT always come in that order; only IEND depends on complete.
  png.hex("89 50 4E 47 0D 0A 1A 0A").append(pngChunk("IHDR", header));
  png.append(pngChunk("IDAT", pixels));
  if (complete) png.append(pngChunk("IEND", Bytes{}));
  return png;
}

// The first page of an Ogg stream holding one packet (the page checksum is left zero).
Bytes oggFirstPage(const Bytes& packet) {
  Bytes page;
  // The six bytes written are padded to 14, then three 32-bit fields reach 26 bytes; the segment
  // count of 1 and the packet's one-byte length make 28 before the packet. The size is cast to one
  // byte, so only a packet shorter than 256 bytes keeps its length.
  page.text("OggS").hex("00 02").padTo(14).u32le(0x5A3E1D01).u32le(0).u32le(0);
  return page.byte(1).byte(static_cast<std::uint8_t>(packet.size())).append(packet);
}

// An EBML header of document type `docType`, its size written in one byte or in eight.
Bytes ebmlHeader(std::string_view docType, bool eightByteSize) {
  Bytes body;
  body.hex("42 86 81 01 42 F7 81 01 42 F2 81 04 42 F3 81 08 42 82");
  // The document type's length is written in one byte with its top bit set, so it must fit in the
  // low seven bits.
  body.byte(static_cast<std::uint8_t>(0x80 | docType.size())).text(docType);
  body.hex("42 87 81 04 42 85 81 02");
  Bytes header;
  header.hex("1A 45 DF A3");
  // Both forms write the body's size in their last byte, so the body must stay under 128 bytes for
  // the short form and under 256 for the long one. For "webm" the body is 18 + 1 + 4 + 8 = 31
  // bytes, giving the one size byte 0x9F.
  if (eightByteSize) {
    header.hex("01 00 00 00 00 00 00").byte(static_cast<std::uint8_t>(body.size()));
  } else {
    header.byte(static_cast<std::uint8_t>(0x80 | body.size()));
  }
  return header.append(body).hex("18 53 80 67 01 00 00 00 00 00 00 00");
}

// An ISO base media file: an "ftyp" box with `brand`, then an empty "mdat" box.
Bytes isoMedia(std::string_view brand) {
  Bytes out;
  // The ftyp box is 24 bytes: size, type, brand, a 32-bit value, the brand again and "isom". The
  // mdat box of size 8 is its header alone.
  out.u32be(24).text("ftyp").text(brand).u32be(0x200).text(brand).text("isom");
  return out.u32be(8).text("mdat");
}

Bytes riff(std::string_view form, const Bytes& chunks) {
  Bytes out;
  // The RIFF size counts the form type and the chunks but not the first eight bytes: for wavAudio
  // the chunks take 24 + 12 = 36 bytes, so it is 40.
  out.text("RIFF").u32le(static_cast<std::uint32_t>(4 + chunks.size())).text(form);
  return out.append(chunks);
}

Bytes wavAudio() {
  Bytes chunks;
  // The fmt chunk declares 16 bytes and writes exactly that, 2 + 2 + 4 + 4 + 2 + 2; the data chunk
  // declares and holds four bytes.
  chunks.text("fmt ").u32le(16).u16le(1).u16le(1).u32le(8000).u32le(8000).u16le(1).u16le(8);
  chunks.text("data").u32le(4).hex("80 80 80 80");
  return riff("WAVE", chunks);
}

// A 1x1 24-bit BMP with a BITMAPINFOHEADER.
Bytes bmpImage() {
  Bytes out;
  // The file size 58 is the 14-byte file header, the 40-byte info header and one 4-byte pixel row;
  // 54, the sum of the two headers, is where that row begins.
  out.text("BM").u32le(58).u16le(0).u16le(0).u32le(54);
  out.u32le(40).u32le(1).u32le(1).u16le(1).u16le(24).u32le(0).u32le(4).u32le(2835).u32le(2835);
  return out.u32le(0).u32le(0).hex("FF 00 00 00");
}

// An icon or cursor directory with one 16x16 image, then the image's header.
Bytes iconDirectory(std::uint16_t type, std::string_view entryMiddle) {
  Bytes out;
  // The 6-byte directory and its one 16-byte entry end at byte 22, the offset the entry gives. The
  // image it sizes at 104 bytes therefore ends at 126, where padTo stops.
  out.u16le(0).u16le(type).u16le(1).hex("10 10 00 00").hex(entryMiddle).u32le(104).u32le(22);
  return out.u32le(40).u32le(16).u32le(32).u16le(1).u16le(32).padTo(126);
}

// A sfnt table directory of ten tables (searchRange 128, entrySelector 3, rangeShift 32).
Bytes sfntFont(std::string_view version) {
  Bytes out;
  // searchRange is 16 times the largest power of two not above the table count (8 for ten tables),
  // and entrySelector is that power's exponent. rangeShift is 10 × 16 − 128 = 32.
  out.hex(version).u16be(10).u16be(128).u16be(3).u16be(32);
  // Only two of the ten records are written. The 12-byte header and ten 16-byte records end at
  // 172, where OS/2 begins; its 96 bytes end at 268, where cmap begins, and cmap's 40 end at 308,
  // the length padTo gives.
  out.text("OS/2").u32be(0x1234ABCD).u32be(172).u32be(96);
  return out.text("cmap").u32be(0x0BADF00D).u32be(268).u32be(40).padTo(308);
}

Bytes pdfDocument(std::string_view ending) {
  Bytes out;
  out.text("%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
  // ending follows %%EOF directly, so the cases can vary only what lies after that marker.
  out.text("trailer\n<< /Root 1 0 R >>\nstartxref\n9\n%%EOF").text(ending);
  return out;
}

Bytes utf16Text(bool bigEndian, std::string_view ascii) {
  Bytes out;
  // Each char becomes one code unit; only ASCII input gives the intended values, since a char
  // above 0x7F widens through a negative value where char is signed.
  for (char c : ascii) {
    if (bigEndian) {
      out.u16be(static_cast<std::uint16_t>(c));
    } else {
      out.u16le(static_cast<std::uint16_t>(c));
    }
  }
  return out;
}

Bytes utf32Text(bool bigEndian, std::string_view ascii) {
  Bytes out;
  // As in utf16Text, each char becomes one 32-bit code unit in the chosen byte order.
  for (char c : ascii) {
    if (bigEndian) {
      out.u32be(static_cast<std::uint32_t>(c));
    } else {
      out.u32le(static_cast<std::uint32_t>(c));
    }
  }
  return out;
}

// Shorthands that start a chain from hexadecimal pairs or from text.
Bytes of(std::string_view hexPairs) {
  return Bytes{}.hex(hexPairs);
}
Bytes ofText(std::string_view chars) {
  return Bytes{}.text(chars);
}

struct ShippedCase {
  // The label also names the test instance, so it must be unique among all cases and made only of
  // letters, digits and underscores.
  std::string label;  // a test name
  Bytes sample;
  // The expected result name, extension and group name; an empty group marks a result of the
  // built-in classification, which IsIdentified checks against isShipped.
  std::string_view name;
  std::string_view extension;
  std::string_view group;
  // Most cases expect a sure identification; doubtful ones say so here.
  IdentifyCode code = IdentifyCode::identified;
};

// Keeps gtest from dumping the sample bytes when it names a case.
void PrintTo(const ShippedCase& shippedCase, std::ostream* out) {
  *out << shippedCase.label;
}

// The contents of the mimetype member that the OpenDocument cases write first.
constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";
constexpr std::string_view kOdsType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kOdpType = "application/vnd.oasis.opendocument.presentation";

// Archives no producer here can make (the samples of tests/samples cover the others).
// A header as the tar of Unix V7 wrote it: numbers right-aligned in blanks, no magic.
Bytes v7TarHeader() {
  // The name field fills 100 bytes; mode, uid and gid take 8 each, size and mtime 12 each and the
  // checksum 8, so the fields end at byte 156 before padding to the 512-byte block. The size
  // field's 6 matches the "hello\n" that follows the block.
  Bytes out = ofText("hello.txt").padTo(100);
  out.text("   644 ").byte(0).text("    12 ").byte(0).text("    12 ").byte(0);
  out.text("          6 ").text("14362427062 ").text("  5530").byte(0).text(" ");
  return out.padTo(512).text("hello\n");
}

std::vector<ShippedCase> archiveCases() {
  // The ARC header is 2 bytes, the name padded to byte 15, a 4-byte size of 6 and six more bytes:
  // 25 in all. The six content bytes the size gives come right after, then two closing bytes.
  return {
      // The first versions of ARC stored files under method 1, with a header of 25 bytes (no
      // original size).
      {"ArcStoredByTheFirstVersions",
       of("1A 01")
           .text("HELLO.TXT")
           .padTo(15)
           .u32le(6)
           .hex("11 11 11 11 11 11")
           .text("hello\n")
           .hex("1A 00"),
       "ARC archive", ".arc", "Archives"},
      {"V7TarWithRightAlignedModes", v7TarHeader().padTo(1024), "V7 tar archive", ".tar",
       "Archives"},
      {"Rar4", ofText("Rar!").hex("1A 07 00 CF 90 73 00 00 0D 00 00 00 00 00 00 00"), "RAR archive",
       ".rar", "Archives"},
      {"Rar5", ofText("Rar!").hex("1A 07 01 00 33 92 B5 E5 0A 01 05 06 00 05 01 01 80 80 00"),
       "RAR 5 archive", ".rar", "Archives"},
  };
}

std::vector<ShippedCase> documentCases() {
  // officePackageWithPartAt(4061) puts the part name at byte 4091, so its leading "word/" fills
  // bytes 4091 to 4095, the last five of the first 4 KiB; 4062 moves it one byte past. The PDF
  // cases vary what follows %%EOF: LF, CR LF, CR or nothing give a sure result, three line ends a
  // doubtful one.
  return {
      // Quattro Pro for Windows: a Lotus BOF record with a version of its own, then the next
      // record.
      {"QuattroProForWindows1", of("00 00 02 00 01 10 01 00 01 00 00").padTo(64),
       "Quattro Pro spreadsheet", ".wb1", "Documents"},
      {"QuattroProForWindows5", of("00 00 02 00 02 10 01 00 01 00 00").padTo(64),
       "Quattro Pro spreadsheet", ".wb2", "Documents"},
      {"PdfEndingWithLf", pdfDocument("\n"), "PDF document", ".pdf", "Documents"},
      {"PdfEndingWithCrLf", pdfDocument("\r\n"), "PDF document", ".pdf", "Documents"},
      {"PdfEndingWithCr", pdfDocument("\r"), "PDF document", ".pdf", "Documents"},
      {"PdfAfterAnHttpHeader",
       ofText("Content-Type: application/pdf\r\n\r\n").append(pdfDocument("\n")), "PDF document",
       ".pdf", "Documents"},
      {"PdfEndingWithoutLineEnd", pdfDocument(""), "PDF document", ".pdf", "Documents"},
      {"PdfWithTrailingBytesIsDoubtful", pdfDocument("\n\n\n"), "PDF document", ".pdf", "Documents",
       IdentifyCode::doubtful},
      {"EncapsulatedPostScript",
       ofText("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n"),
       "Encapsulated PostScript", ".eps", "Documents"},
      {"EncapsulatedPostScriptWithPreview", of("C5 D0 D3 C6 1E 00 00 00 20 00 00 00").padTo(30),
       "Encapsulated PostScript", ".eps", "Documents"},
      {"PostScript", ofText("%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n"), "PostScript document", ".ps",
       "Documents"},
      {"RichText", ofText("{\\rtf1\\ansi\\deff0 Hello}\n"), "Rich Text Format document", ".rtf",
       "Documents"},
      {"DjVu", ofText("AT&TFORM").u32be(32).text("DJVUINFO").u32be(10).padTo(40), "DjVu document",
       ".djvu", "Documents"},
      // A compound file whose directory cannot be read keeps the container's name.
      {"CompoundDocument", of("D0 CF 11 E0 A1 B1 1A E1").padTo(24).hex("3E 00 03 00 FE FF 09 00"),
       "OLE2 compound document", "", "Documents"},
      {"OpenDocumentText", zipArchive({{"mimetype", kOdtType}, {"content.xml", "<x/>"}}),
       "OpenDocument text", ".odt", "Documents"},
      {"OpenDocumentSpreadsheet", zipArchive({{"mimetype", kOdsType}, {"content.xml", "<x/>"}}),
       "OpenDocument spreadsheet", ".ods", "Documents"},
      {"OpenDocumentPresentation", zipArchive({{"mimetype", kOdpType}, {"content.xml", "<x/>"}}),
       "OpenDocument presentation", ".odp", "Documents"},
      // PowerPoint lists a presentation's content type in the themes it saves; the package
      // relationship names the theme manager as the main part.
      {"OfficeThemeListingAPresentationType",
       zipArchive({{"[Content_Types].xml",
                    "<Override ContentType=\"application/vnd.openxmlformats-officedocument."
                    "presentationml.presentation.main+xml\"/>"},
                   {"_rels/.rels",
                    "<Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/officeDocument\" Target=\"theme/theme/themeManager.xml\"/>"},
                   {"theme/theme/themeManager.xml", "<a:themeManager/>"}}),
       "Office theme", ".thmx", "Documents"},
      {"Epub",
       zipArchive({{"mimetype", "application/epub+zip"}, {"META-INF/container.xml", "<c/>"}}),
       "EPUB electronic book", ".epub", "Documents"},
      // The kind of an Office package is searched for in the first 4 KiB only.
      {"WordPartAtTheEndOfItsWindow", officePackageWithPartAt(4061), "Word document", ".docx",
       "Documents"},
      // Past the local-header window the central directory still names the part.
      {"WordPartPastItsWindowIsFoundInTheDirectory", officePackageWithPartAt(4062), "Word document",
       ".docx", "Documents"},
  };
}

std::vector<ShippedCase> imageCases() {
  // The PNG pair differs only in the IEND chunk, whose absence turns a sure result into a doubtful
  // one; Heic, Heif and Avif differ only in the brand isoMedia writes.
  return {
      {"Png", pngImage(true), "PNG image", ".png", "Images"},
      {"PngWithoutEndIsDoubtful", pngImage(false), "PNG image", ".png", "Images",
       IdentifyCode::doubtful},
      {"Jpeg", of("FF D8 FF E0 00 10").text("JFIF").hex("00 01 01 00 00 01 00 01 00 00 FF D9"),
       "JPEG image", ".jpg", "Images"},
      {"Gif87a", ofText("GIF87a").hex("01 00 01 00 00 00 00 2C 00 00 00 00 01 00 01 00 00 3B"),
       "GIF image", ".gif", "Images"},
      {"Gif89a", ofText("GIF89a").hex("01 00 01 00 00 00 00 2C 00 00 00 00 01 00 01 00 00 3B"),
       "GIF image", ".gif", "Images"},
      {"Bmp", bmpImage(), "BMP image", ".bmp", "Images"},
      {"TiffLittleEndian", ofText("II").hex("2A 00 08 00 00 00 00 00 00 00 00 00"), "TIFF image",
       ".tif", "Images"},
      {"TiffBigEndian", ofText("MM").hex("00 2A 00 00 00 08 00 00 00 00 00 00"), "TIFF image",
       ".tif", "Images"},
      {"WebP", riff("WEBP", ofText("VP8L").u32le(5).hex("2F 00 00 00 00")), "WebP image", ".webp",
       "Images"},
      {"Photoshop",
       ofText("8BPS").hex("00 01 00 00 00 00 00 00 00 03").u32be(1).u32be(1).hex("00 08 00 03"),
       "Photoshop image", ".psd", "Images"},
      {"Jpeg2000",
       of("00 00 00 0C 6A 50 20 20 0D 0A 87 0A").u32be(20).text("ftypjp2 ").u32be(0).text("jp2 "),
       "JPEG 2000 image", ".jp2", "Images"},
      {"Heic", isoMedia("heic"), "HEIC image", ".heic", "Images"},
      {"Heif", isoMedia("mif1"), "HEIF image", ".heif", "Images"},
      {"Avif", isoMedia("avif"), "AVIF image", ".avif", "Images"},
      {"Icon", iconDirectory(1, "01 00 20 00"), "Windows icon", ".ico", "Images"},
      {"Cursor", iconDirectory(2, "08 00 08 00"), "Windows cursor", ".cur", "Images"},
  };
}

std::vector<ShippedCase> mediaCases() {
  Bytes vorbis;
  // Each of these packets is put alone on an Ogg first page by oggFirstPage, so each must stay
  // under 256 bytes.
  vorbis.hex("01").text("vorbis").u32le(0).byte(2).u32le(44100).u32le(0).u32le(128000);
  vorbis.u32le(0).hex("B8 01");
  Bytes opus;
  opus.text("OpusHead").hex("01 02").u16le(312).u32le(48000).u16le(0).byte(0);
  Bytes theora;
  theora.hex("80").text("theora").hex("03 02 01 00 14 00 0F").padTo(42);
  Bytes avi;
  // The LIST size counts the list type, the avih chunk header and its 56 bytes: 4 + 8 + 56 = 68.
  avi.text("LIST").u32le(4 + 8 + 56).text("hdrl").text("avih").u32le(56).padTo(80);
  Bytes aiff;
  // The FORM size 30 is the form type, the 8-byte COMM chunk header and its 18 bytes (2 + 4 + 2 +
  // 10), so the file ends where the FORM says.
  aiff.text("FORM").u32be(30).text("AIFF").text("COMM").u32be(18).u16be(1).u32be(0);
  aiff.u16be(8).hex("40 0B FA 00 00 00 00 00 00 00");
  // The AAC pair differs only in whether a second header lies 16 bytes on; without it the built-in
  // classification names the bytes a binary file. An unknown brand keeps the MP4 name, but only as
  // a doubtful result.
  return {
      {"Wave", wavAudio(), "RIFF WAVE audio", ".wav", "Media"},
      {"Avi", riff("AVI ", avi), "RIFF AVI video", ".avi", "Media"},
      {"Aiff", aiff, "AIFF audio", ".aiff", "Media"},
      {"Mp3WithId3", ofText("ID3").hex("04 00 00 00 00 00 00 FF FB 90 64").padTo(120), "MP3 audio",
       ".mp3", "Media"},
      {"Mp3Frames", of("FF FB 90 64 00 00 00 00").padTo(417, 0x55), "MP3 audio", ".mp3", "Media"},
      // Two frames of 16 bytes: the second header lies where the first one's length says.
      {"AacAdts",
       of("FF F1 50 80 02 1F FC 21 00 49 90 02")
           .padTo(16, 0x19)
           .hex("FF F1 50 80 02 1F FC")
           .padTo(32, 0x19),
       "AAC audio", ".aac", "Media"},
      {"AacSyncWithoutASecondFrameIsNoAac",
       of("FF F1 50 80 02 1F FC 21 00 49 90 02").padTo(64, 0x19), "Binary file", "", ""},
      {"Flac", ofText("fLaC").hex("80 00 00 22 10 00 10 00").padTo(42), "FLAC audio", ".flac",
       "Media"},
      {"OggVorbis", oggFirstPage(vorbis), "Ogg Vorbis audio", ".ogg", "Media"},
      {"OggOpus", oggFirstPage(opus), "Ogg Opus audio", ".opus", "Media"},
      {"OggTheora", oggFirstPage(theora), "Ogg Theora video", ".ogv", "Media"},
      {"WebmShortHeader", ebmlHeader("webm", false), "WebM video", ".webm", "Media"},
      {"WebmLongHeader", ebmlHeader("webm", true), "WebM video", ".webm", "Media"},
      {"Matroska", ebmlHeader("matroska", false), "Matroska media", ".mkv", "Media"},
      {"Mp4", isoMedia("isom"), "MPEG-4 video", ".mp4", "Media"},
      {"Mp4UnknownBrandIsDoubtful", isoMedia("zzzz"), "MPEG-4 video", ".mp4", "Media",
       IdentifyCode::doubtful},
      {"M4a", isoMedia("M4A "), "MPEG-4 audio", ".m4a", "Media"},
      {"QuickTime", isoMedia("qt  "), "QuickTime movie", ".mov", "Media"},
      {"ThreeGpp", isoMedia("3gp5"), "3GPP media", ".3gp", "Media"},
      {"Midi",
       ofText("MThd")
           .hex("00 00 00 06 00 00 00 01 00 60")
           .text("MTrk")
           .hex("00 00 00 04 00 FF 2F 00"),
       "MIDI audio", ".mid", "Media"},
      {"FlashVideo", ofText("FLV").hex("01 05 00 00 00 09 00 00 00 00"), "Flash video", ".flv",
       "Media"},
      {"MpegProgramStream", of("00 00 01 BA 44 00 04 00 04 01 01 89 C3 F8 00 00 01 B9"),
       "MPEG program stream", ".mpg", "Media"},
      {"Asf", of("30 26 B2 75 8E 66 CF 11 A6 D9 00 AA 00 62 CE 6C").u32le(30).u32le(0).padTo(30),
       "Windows Media file", ".asf", "Media"},
      {"SunAudio",
       ofText(".snd").u32be(24).u32be(4).u32be(2).u32be(8000).u32be(1).hex("00 00 00 00"),
       "Sun audio", ".au", "Media"},
  };
}

std::vector<ShippedCase> fontCases() {
  // The collection's header is 16 bytes, ttcf, a version, a count of one and the offset 16, so the
  // one font's table directory follows it directly.
  return {
      {"TrueType", sfntFont("00 01 00 00"), "TrueType font", ".ttf", "Fonts"},
      {"TrueTypeApple", sfntFont("74 72 75 65"), "TrueType font", ".ttf", "Fonts"},
      {"OpenType", sfntFont("4F 54 54 4F"), "OpenType font", ".otf", "Fonts"},
      {"TrueTypeCollection",
       ofText("ttcf").hex("00 01 00 00").u32be(1).u32be(16).append(sfntFont("00 01 00 00")),
       "TrueType font collection", ".ttc", "Fonts"},
      {"Woff", ofText("wOFF").hex("00 01 00 00").u32be(400).u16be(10).padTo(44), "WOFF web font",
       ".woff", "Fonts"},
      {"PostScriptType1Font", ofText("%!PS-AdobeFont-1.0: Sample 001.001\n/FontType 1 def\n"),
       "PostScript Type 1 font", ".pfa", "Fonts"},
      {"PostScriptType1FontOldStyle", ofText("%!FontType1-1.0: Sample 001.001\n"),
       "PostScript Type 1 font", ".pfa", "Fonts"},
      {"Woff2", ofText("wOF2").text("OTTO").u32be(300).u16be(10).padTo(48), "WOFF2 web font",
       ".woff2", "Fonts"},
  };
}

// Byte code and data no producer here can make, or variants the samples do not show.
std::vector<ShippedCase> byteCodeAndDataCases() {
  return {
      {"PythonByteCode27", of("03 F3 0D 0A 6E 1A 6B 65 63 00 00 00").padTo(40), "Python byte code",
       ".pyc", "Executables"},
      {"Dalvik", ofText("dex\n035").hex("00").u32le(0x1234ABCD).padTo(112), "Dalvik executable",
       ".dex", "Executables"},
      {"PcapBigEndianNanoseconds", of("A1 B2 3C 4D 00 02 00 04").padTo(16).u32be(65535).u32be(1),
       "pcap network capture", ".pcap", "Data"},
      {"WindowsShortcut",
       of("4C 00 00 00 01 14 02 00 00 00 00 00 C0 00 00 00 00 00 00 46").padTo(76),
       "Windows shortcut", ".lnk", "Data"},
  };
}

std::vector<ShippedCase> textCases() {
  // The UTF-16 and UTF-32 cases put a byte-order mark before text of the matching width and order.
  // The SVG cases move the root from 4091 to 4092 to 9000 bytes in, each step crossing one more
  // bound.
  return {
      {"Xml", ofText("<?xml version=\"1.0\"?>\n<a/>\n"), "XML document", ".xml", "Text"},
      {"Html", ofText("<!DOCTYPE html>\n<html><body>hi</body></html>\n"), "HTML document", ".html",
       "Text"},
      {"Utf8WithBom", of("EF BB BF").text("gr\xC3\xBC\xC3\x9F dich\n"), "UTF-8 text with BOM",
       ".txt", "Text"},
      {"Utf8XmlWithBom", of("EF BB BF").text("<?xml version=\"1.0\"?>\n"), "XML document", ".xml",
       "Text"},
      {"XmlAfterBlankLines", ofText("\n\n<?xml version=\"1.0\"?>\n<a/>\n"), "XML document", ".xml",
       "Text"},
      {"HtmlAfterAComment", ofText("<!-- made by hand -->\n<!DOCTYPE html>\n<html></html>\n"),
       "HTML document", ".html", "Text"},
      {"SvgRootAtTheEndOfItsWindow", xmlWithSvgRootAt(4091), "SVG image", ".svg", "Images"},
      // The XML reader finds a root past the search window, but not past its own bound.
      {"SvgRootPastItsWindowIsFoundByTheXmlReader", xmlWithSvgRootAt(4092), "SVG image", ".svg",
       "Images"},
      {"SvgRootPastTheXmlReadersBoundLeavesXml", xmlWithSvgRootAt(9000), "XML document", ".xml",
       "Text"},
      {"MailHeadersInAnyOrder",
       ofText("Subject: hi\nTo: b@example.org\nFrom: a@example.org\nDate: Thu, 1 Jan 1970 "
              "00:00:00 +0000\nMessage-Id: <1@example.org>\n\nbody\n"),
       "Mail message", ".eml", "Text"},
      {"Utf16LittleEndian", of("FF FE").append(utf16Text(false, "hello\r\n")), "UTF-16LE text",
       ".txt", "Text"},
      {"Utf16BigEndian", of("FE FF").append(utf16Text(true, "hello\r\n")), "UTF-16BE text", ".txt",
       "Text"},
      {"Utf32LittleEndian", of("FF FE 00 00").append(utf32Text(false, "hi\n")), "UTF-32LE text",
       ".txt", "Text"},
      {"Utf32BigEndian", of("00 00 FE FF").append(utf32Text(true, "hi\n")), "UTF-32BE text", ".txt",
       "Text"},
  };
}

// Files that come close to a shipped signature and must be left to the built-in
// classification.
std::vector<ShippedCase> nearMissCases() {
  // Every case with an empty group expects a name from the built-in classification, a Unix text or
  // a binary file. The others expect the nearest shipped format instead, such as a plain ZIP
  // archive or the OpenDocument template.
  return {
      {"TextStartingWithPk", ofText("PK is not an archive\n"), "Text file (UNIX format)", "", ""},
      {"PngSignatureCutShort", of("89 50 4E 47 0D 0A 1A 00 00 00 0D").text("IHDR").padTo(40),
       "Binary file", "", ""},
      {"TextStartingWithBzh9", ofText("BZh9 is a block size, not a stream\n"),
       "Text file (UNIX format)", "", ""},
      {"RiffOfUnknownForm", riff("XYZW", ofText("data").u32le(4).hex("00 01 02 03")), "Binary file",
       "", ""},
      {"ZeroBytes", Bytes{}.padTo(64), "Binary file", "", ""},
      {"IconWithoutImages", of("00 00 01 00 00 00").padTo(64), "Binary file", "", ""},
      {"GzipMagicOnly", of("1F 8B"), "Binary file", "", ""},
      {"CafebabeOfNeitherKind", of("CA FE BA BE 00 00 00 2C").padTo(32), "Binary file", "", ""},
      {"WordDirectoryBelowTheTopIsNoOfficePackage", zipArchive({{"notes/word/draft.txt", "hi"}}),
       "ZIP archive", ".zip", "Archives"},
      {"OdtMimetypeNotFirst", zipArchive({{"content.xml", "<x/>"}, {"mimetype", kOdtType}}),
       "ZIP archive", ".zip", "Archives"},
      {"OdtTemplateIsNotOdt",
       zipArchive({{"mimetype", "application/vnd.oasis.opendocument.text-template"}}),
       "OpenDocument text template", ".ott", "Documents"},
      {"PostScriptWithoutEpsfComment", ofText("%!PS-Adobe-3.0 EPSX-3.0\n"), "PostScript document",
       ".ps", "Documents"},
  };
}

// Texts that quote a signature without being the format, and containers that hold one: a format
// found by a search claims neither. Beside them the forms the searches must still find.
std::vector<ShippedCase> quotedSignatureCases() {
  // The plain-text result that the quoting cases expect.
  constexpr std::string_view kUnixText = "Text file (UNIX format)";
  // A PDF body and %%EOF trailer, placed after the prefixes whose header must still be found.
  const Bytes pdfTail = ofText("1 0 obj\n<< >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");
  // The tag is 25 bytes: 10 header bytes, "TIT2", seven more bytes and "Tone". Every case built on
  // it starts its payload at byte 25.
  const Bytes id3Tag =
      of("49 44 33 04 00 00 00 00 00 0F").text("TIT2").hex("00 00 00 05 00 00 03").text("Tone");
  // AacBehindAnId3Tag puts its first frame header at 25 and the second at 41 = 25 + 16, the
  // 16-byte frame length of AacAdts, ending at 57. AdtsSyncInsideAnMp3FrameStaysMp3 puts the same
  // header bytes at 40, inside the MP3 frame begun at 25.
  return {
      {"NoteQuotingAPdfHeaderOnItsSecondLine",
       ofText("Printers want this first line:\n%PDF-1.7\nand nothing else before it.\n"), kUnixText,
       "", ""},
      {"ProseQuotingAPdfHeaderAndItsEnd",
       ofText("A PDF begins with \"%PDF-1.7\" and ends with \"%%EOF\".\n"), kUnixText, "", ""},
      {"ProseQuotingAnHtmlDoctype",
       ofText("A page should begin with <!DOCTYPE html> on its first line.\n"), kUnixText, "", ""},
      {"ProseQuotingAnXmlDeclaration", ofText("Say so:\n  write <?xml version=\"1.0\"?> first.\n"),
       kUnixText, "", ""},
      {"ReadmeBeginningWithFromThe",
       ofText("From the authors of this package: thanks for trying it.\nSee INSTALL.\n"), kUnixText,
       "", ""},
      {"LicenceQuotingMailHeaders",
       ofText("Permission notice\n\nThe author granted it in this message:\n\nFrom: Jane Doe "
              "<jane@example.org>\nDate: Mon, 2 Sep 2024 10:00:00 +0200\nMessage-ID: "
              "<1@example.org>\nSubject: licence\n\nYes, you may.\n"),
       kUnixText, "", ""},
      {"TextBeginningWithMz", ofText("MZ is a nice name for a cat, and a short one.\n"), kUnixText,
       "", ""},
      {"TextBeginningWithMp", ofText("MPFR was written in C by a team in France.\n"), kUnixText, "",
       ""},
      {"PdfAfterAByteOrderMark", of("EF BB BF").text("%PDF-1.4\n").append(pdfTail), "PDF document",
       ".pdf", "Documents"},
      {"PdfAfterBlankLines", ofText("\n\n%PDF-1.4\n").append(pdfTail), "PDF document", ".pdf",
       "Documents"},
      {"PdfHeaderFoundWithoutItsEndIsNoPdf", ofText("\n%PDF-1.4\n1 0 obj\n<< >>\nendobj\n"),
       kUnixText, "", ""},
      {"MailBeginningWithItsDate",
       ofText(
           "Date: Mon, 2 Sep 2024 10:00:00 +0200\nFrom: a@example.org\nMIME-Version: 1.0\n\nhi\n"),
       "Mail message", ".eml", "Text"},
      {"MailBeginningWithItsRecipient",
       ofText("To: b@example.org\nFrom: a@example.org\nDate: Mon, 2 Sep 2024 10:00:00 +0200\n"
              "Message-ID: <1@example.org>\n\nhi\n"),
       "Mail message", ".eml", "Text"},
      {"MailBeginningWithAnExtensionField",
       ofText("X-Account-Key: account1\nFrom: a@example.org\nDate: Mon, 2 Sep 2024 10:00:00 "
              "+0200\nMIME-Version: 1.0\n\nhi\n"),
       "Mail message", ".eml", "Text"},
      {"MboxWithAnEnvelopeLine",
       ofText("From alice@example.org Mon Sep  2 10:00:00 2024\nFrom: alice@example.org\n\nhi\n"),
       "mbox mail folder", ".mbox", "Documents"},
      {"ZipWhoseFirstMemberIsAPage",
       zipArchive({{"index.html", "\n<!DOCTYPE html>\n<html></html>\n"}}), "ZIP archive", ".zip",
       "Archives"},
      {"DerEnvelopeHoldingXml",
       of("30 80 06 09 2A 86 48 86 F7 0D 01 07 01 A0 80 24 80 04 2A")
           .text("\n<?xml version=\"1.0\"?>\n<a>hello</a>\n")
           .hex("00 00 00 00 00 00 00 00"),
       "PKCS#7 data", ".p7m", "Data"},
      {"AacBehindAnId3Tag",
       Bytes(id3Tag).hex("FF F1 50 80 02 1F FC").padTo(41).hex("FF F1 50 80 02 1F FC").padTo(57),
       "AAC audio", ".aac", "Media"},
      // The bytes FF F1 inside the MP3 frame behind the tag are no ADTS header.
      {"AdtsSyncInsideAnMp3FrameStaysMp3",
       Bytes(id3Tag).hex("FF FB 90 64").padTo(40).hex("FF F1 50 80 02 1F FC").padTo(64),
       "MP3 audio", ".mp3", "Media"},
      {"MusepackBehindAnId3Tag", Bytes(id3Tag).text("MPCK").hex("53 48 0D F6").padTo(64),
       "Musepack audio", ".mpc", "Media"},
      {"XmpSidecarOfCameraRaw",
       ofText("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core\">\n</x:xmpmeta>\n"),
       "XMP metadata", ".xmp", "Images"},
      // New-format OpenPGP packets of two length bytes (the first from C0 to DF): a version 4 RSA
      // key, the same as a secret key, and a version 4 binary signature made with RSA and SHA-256.
      {"OpenPgpKeyOfTwoLengthBytes", of("C6 C0 4D 04 65 00 00 00 01 08 00").padTo(300),
       "OpenPGP public key", ".gpg", "Data"},
      {"OpenPgpSecretKeyOfTwoLengthBytes", of("C5 C3 58 04 65 00 00 00 01 08 00").padTo(300),
       "OpenPGP secret key", ".gpg", "Data"},
      {"OpenPgpSignatureOfTwoLengthBytes", of("C2 C0 1C 04 00 01 08 00 21").padTo(300),
       "OpenPGP signature", ".sig", "Data"},
      // Signed data whose outer SEQUENCE has a one-byte and a three-byte length.
      {"SignedDataOfOneLengthByte",
       of("30 81 F0 06 09 2A 86 48 86 F7 0D 01 07 02 A0 81").padTo(243), "PKCS#7 signed data",
       ".p7s", "Data"},
      {"SignedDataOfThreeLengthBytes",
       of("30 83 01 00 00 06 09 2A 86 48 86 F7 0D 01 07 02 A0 83").padTo(300), "PKCS#7 signed data",
       ".p7s", "Data"},
      {"DxfWithACommentAndCrLf",
       ofText("999\r\ndxflib 3.26.4.0\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n"),
       "AutoCAD DXF drawing", ".dxf", "Images"},
      {"Mp3BehindAnId3TagStaysMp3", Bytes(id3Tag).hex("FF FB 90 64").padTo(64), "MP3 audio", ".mp3",
       "Media"},
  };
}

// A compound file of these entries below the root, as a sample.
Bytes compoundFile(const std::vector<testing_containers::Ole2FixtureEntry>& entries,
                   std::string_view rootClass = {}) {
  // The class is padded with zeros, or cut, to exactly 16 bytes.
  Bytes classBytes = of(rootClass);
  classBytes.data.resize(16, 0);
  // The fixture's output is wrapped as the sample's data.
  return Bytes{testing_containers::makeOle2Tree(
      entries, std::string(classBytes.data.begin(), classBytes.data.end()))};
}

// A compound file whose root holds these streams with their content, as a sample.
Bytes streamsFile(const std::vector<testing_containers::Ole2FixtureStream>& streams) {
  return Bytes{testing_containers::makeOle2Streams(streams)};
}

// Class identifiers as a compound file stores them (the first three groups little-endian).
constexpr std::string_view kExcelClass = "20 08 02 00 00 00 00 00 C0 00 00 00 00 00 00 46";
constexpr std::string_view kWordClass = "06 09 02 00 00 00 00 00 C0 00 00 00 00 00 00 46";
constexpr std::string_view kPowerPoint4Class = "51 48 04 00 00 00 00 00 C0 00 00 00 00 00 00 46";

// The root storage decides a compound file's kind: what an embedded object's storage holds never
// does, and names are the same in any case.
std::vector<ShippedCase> compoundFileCases() {
  // Cases come in contrasts: the same stream names under different root classes, a CONTENTS stream
  // with its tag at the start, elsewhere or absent, and stream names in varied letter case that
  // must give the same result.
  return {
      {"ExcelWithAnEmbeddedWordDocumentIsExcel",
       compoundFile({{"Workbook"}, {"MBD0049E2F1", 0, true}, {"WordDocument", 2}}, kExcelClass),
       "Excel 97-2003 workbook", ".xls", "Documents"},
      {"ExcelWithWordInItsObjectPoolIsExcel",
       compoundFile(
           {{"ObjectPool", 0, true}, {"_1234567890", 1, true}, {"WordDocument", 2}, {"Workbook"}},
           kExcelClass),
       "Excel 97-2003 workbook", ".xls", "Documents"},
      {"WordWithAnEmbeddedWorkbookIsWord",
       compoundFile(
           {{"ObjectPool", 0, true}, {"_1234567890", 1, true}, {"Workbook", 2}, {"WordDocument"}},
           kWordClass),
       "Word 97-2003 document", ".doc", "Documents"},
      {"PowerPoint4WithWordInAnObjectIsPowerPoint4",
       compoundFile({{"Object5", 0, true}, {"WordDocument", 1}}, kPowerPoint4Class),
       "PowerPoint 4 presentation", ".ppt", "Documents"},
      {"Works4TextInMn0", compoundFile({{"MN0"}, {"SPELLING"}}), "Works document", ".wps",
       "Documents"},
      {"Works2000ContentsTaggedChnkInk",
       streamsFile({{"CONTENTS", "CHNKINK " + std::string(600, '\x01')}}), "Works document", ".wps",
       "Documents"},
      {"Works8ContentsTaggedChnkWks",
       streamsFile({{"CONTENTS", "CHNKWKS " + std::string(5000, '\x01')}}), "Works document",
       ".wps", "Documents"},
      // A CONTENTS stream is no sign of Works by itself: other programs name theirs so.
      {"ContentsWithoutAWorksTagIsNoWorksDocument",
       streamsFile({{"Contents", "x"}, {"Other", std::string(100, 'y')}}), "OLE2 compound document",
       "", "Documents"},
      {"ContentsWhoseTagIsNotAtItsStartIsNoWorksDocument",
       streamsFile({{"CONTENTS", "  CHNKWKS "}}), "OLE2 compound document", "", "Documents"},
      // StarImpress writes its slides to StarDraw's stream; the CompObj stream tells them apart,
      // here past the first sector of the mini stream.
      {"StarImpressByItsUserType",
       streamsFile({{"SfxDocumentInfo", std::string(900, 'i')},
                    {"StarDrawDocument3", std::string(300, 'd')},
                    {"\x01"
                     "CompObj",
                     testing_containers::compObjContent("StarImpress 5.0", "StarImpress 5.0")}}),
       "StarOffice 5 presentation", ".sdd", "Documents"},
      {"StarImpressByItsClipboardFormatAlone",
       streamsFile({{"StarDrawDocument3", "d"},
                    {"\x01"
                     "compobj",
                     testing_containers::compObjContent("Presentation", "StarImpress 4.0")}}),
       "StarOffice 5 presentation", ".sdd", "Documents"},
      {"StarDrawWithItsOwnUserTypeStaysADrawing",
       streamsFile({{"StarDrawDocument3", "d"},
                    {"\x01"
                     "CompObj",
                     testing_containers::compObjContent("StarDraw 5.0", "StarDraw 5.0")}}),
       "StarOffice 5 drawing", ".sda", "Documents"},
      // A user type cut short by the stream's end names nothing.
      {"CompObjCutShortNamesNothing",
       streamsFile({{"StarDrawDocument3", "d"},
                    {"\x01"
                     "CompObj",
                     testing_containers::compObjContent("StarImpress 5.0", "").substr(0, 36)}}),
       "StarOffice 5 drawing", ".sda", "Documents"},
      {"UpperCaseWorkbookIsExcel", compoundFile({{"WORKBOOK"}}), "Excel 97-2003 workbook", ".xls",
       "Documents"},
      {"LowerCaseWordDocumentIsWord", compoundFile({{"worddocument"}}), "Word 97-2003 document",
       ".doc", "Documents"},
      {"Excel95Book", compoundFile({{"Book"}}), "Excel 5.0/95 workbook", ".xls", "Documents"},
      {"UpperCaseBookIsExcel95", compoundFile({{"BOOK"}}), "Excel 5.0/95 workbook", ".xls",
       "Documents"},
      // Excel 97 can write both streams, for Excel 95 to read; the newer one names the file.
      {"BookBesideAWorkbookIsExcel97", compoundFile({{"Book"}, {"Workbook"}}),
       "Excel 97-2003 workbook", ".xls", "Documents"},
  };
}

// Gathers every built case into one list, used to instantiate ShippedSample and by both
// whole-catalogue tests, so a case added to any list is checked three ways.
std::vector<ShippedCase> allCases() {
  std::vector<ShippedCase> cases;
  // part is copied from each initializer_list element, which is const, so its cases can be moved
  // out; the order of the lists is the order of the test instances.
  for (auto part : {archiveCases(), documentCases(), compoundFileCases(), imageCases(),
                    mediaCases(), fontCases(), byteCodeAndDataCases(), textCases(), nearMissCases(),
                    quotedSignatureCases()}) {
    for (auto& shippedCase : part) cases.push_back(std::move(shippedCase));
  }
  return cases;
}

// The trailing slash lets file names be appended directly, as the tests below do.
constexpr const char* kShippedDirectory = ZEPH_SOURCE_DIR "/data/patterns/";

// The shipped files compiled once from the source tree, with a scratch directory for a datafile.
class Shipped {
 public:
  // Compiles main.pat into catalogue, with kShippedDirectory given to the compiler and its
  // messages sent to diagnostics. Nothing fails here; the tests read opened and the counts
  // instead.
  Shipped() {
    PatternCompiler compiler(catalogue, kShippedDirectory, &diagnostics);
    opened = compiler.compileFile("main.pat");
    errorCount = compiler.errorCount();
    warningCount = compiler.warningCount();
  }

  // The file name is passed on but never used, so results depend on the bytes alone.
  IdentifyResult identify(const std::string& fileName, const Bytes& sample) {
    return identifyIn(catalogue, fileName, sample);
  }

  // Samples are identified in memory; only their labels name them.
  static IdentifyResult identifyIn(const FormatCatalogue& formats, const std::string&,
                                   const Bytes& sample) {
    // Buffers are made anew for each call from the catalogue given, so the compiled and the loaded
    // catalogue never share them.
    IdentifyBuffers buffers(formats);
    MemoryByteSource source(sample.data);
    return identifyBytes(formats, buffers, source);
  }

  // A record counts as shipped when it is one of the catalogue's own, found by address in any of
  // the three anchor lists.
  bool isShipped(const FormatRecord* record) const {
    for (auto which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
      for (const auto& format : catalogue.list(which)) {
        if (format.get() == record) return true;
      }
    }
    return false;
  }

  // The shipped catalogue shared by every test; tests identify against it but never change it.
  FormatCatalogue catalogue;
  std::ostringstream diagnostics;
  bool opened = false;
  std::uint32_t errorCount = 0;
  std::uint32_t warningCount = 0;
  // Holds the datafile of the round-trip test.
  testing::TempDir scratch;
};

Shipped& shipped() {
  // Built on first use and kept for the whole test program, so main.pat is compiled once however
  // many tests run.
  static Shipped instance;
  return instance;
}

// The shipped pattern files quote every signature they define; each is still a text file.
TEST(ShippedPatterns, PatternFilesThemselvesAreText) {
  Shipped& s = shipped();
  ASSERT_EQ(s.errorCount, 0u);
  // One set of buffers serves every file of the loop.
  IdentifyBuffers buffers(s.catalogue);
  for (std::string_view name :
       {"main.pat", "documents.pat", "search.pat", "text.pat", "mail.pat"}) {
    SCOPED_TRACE(std::string(name));
    // The pattern files are read from disk like any other file, not from memory.
    IdentifyResult result =
        identifyFile(s.catalogue, buffers, kShippedDirectory + std::string(name));
    EXPECT_EQ(result.code, IdentifyCode::identified);
    ASSERT_NE(result.record, nullptr);
    EXPECT_EQ(result.record->nameText(), "Text file (UNIX format)");
  }
}

TEST(ShippedPatterns, CompileWithoutDiagnostics) {
  Shipped& s = shipped();
  EXPECT_TRUE(s.opened);
  EXPECT_EQ(s.diagnostics.str(), "");
  EXPECT_EQ(s.errorCount, 0u);
  EXPECT_EQ(s.warningCount, 0u);
  // The catalogue must hold at least 40 formats, so a compile that stops early fails even without
  // diagnostics.
  EXPECT_GE(s.catalogue.formatCount(), 40u);
}

// An installed main.pat is the system's: its own words must send users to their own file.
TEST(ShippedPatterns, MainFileSendsUsersToTheirOwnPatternFile) {
  platform::WholeFile main =
      platform::readWholeFile(std::string(kShippedDirectory) + "main.pat", 1 << 20);
  ASSERT_EQ(main.outcome, platform::WholeFileRead::read);
  // The header is the text before the first #format_group; without one, find gives npos and the
  // whole file counts as header.
  std::string header = main.content.substr(0, main.content.find("#format_group"));
  // Both the home-directory path and the XDG one must be named, and the phrase pointing to the end
  // of this file must not be.
  EXPECT_NE(header.find("~/.config/zeph/main.pat"), std::string::npos) << header;
  EXPECT_NE(header.find("$XDG_CONFIG_HOME/zeph/main.pat"), std::string::npos) << header;
  EXPECT_EQ(header.find("at the end of this file"), std::string::npos) << header;
}

TEST(ShippedPatterns, EveryFormatHasANamedGroupAndAName) {
  Shipped& s = shipped();
  for (auto which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& format : s.catalogue.list(which)) {
      SCOPED_TRACE(std::string(format->nameText()));
      EXPECT_FALSE(format->nameText().empty());
      // Asserting the index first stops this format's checks before groups is indexed out of
      // range.
      ASSERT_LT(format->group, s.catalogue.groups.size());
      EXPECT_FALSE(s.catalogue.groups[format->group].nameText().empty());
    }
  }
}

// Every result a program routes on has a type; which names they are is checked against the
// registries by mime_registry_check.py.
TEST(ShippedPatterns, EveryFormatHasAMimeType) {
  Shipped& s = shipped();
  for (auto which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& format : s.catalogue.list(which)) {
      SCOPED_TRACE(std::string(format->nameText()));
      EXPECT_TRUE(isCanonicalMimeType(format->mime)) << format->mime;
    }
  }
}

TEST(ShippedPatterns, GroupColours) {
  const std::vector<std::pair<std::string_view, std::int16_t>> expected = {
      {"Executables", 10}, {"Archives", 12}, {"Documents", 14}, {"Images", 13},
      {"Media", 11},       {"Fonts", 6},     {"Data", 3},       {"Text", 15}};
  Shipped& s = shipped();
  // Each listed name must appear, and every group of that name, if several share it, must carry
  // its attribute.
  for (const auto& [name, attribute] : expected) {
    SCOPED_TRACE(std::string(name));
    bool found = false;
    for (const FormatGroup& group : s.catalogue.groups) {
      if (group.nameText() != name) continue;
      found = true;
      EXPECT_EQ(group.attribute, attribute);
    }
    EXPECT_TRUE(found);
  }
}

// Weak signatures must sit in the list tried last, so any stronger format wins over them.
TEST(ShippedPatterns, WeakSignaturesAreTriedLast) {
  // A multiset, so a name defined twice, as TGA image is, must be in the last list twice.
  std::multiset<std::string_view> last;
  for (const auto& format : shipped().catalogue.lastList) last.insert(format->nameText());
  const std::multiset<std::string_view> expected = {"Windows icon",
                                                    "Windows cursor",
                                                    "Windows font",
                                                    "MP3 audio",
                                                    "AAC audio",
                                                    "UTF-8 text with BOM",
                                                    "UTF-32LE text",
                                                    "UTF-32BE text",
                                                    "UTF-16LE text",
                                                    "UTF-16BE text",
                                                    "cpio archive (binary)",
                                                    "DOS/MBR partition table",
                                                    "dBase table",
                                                    "Compiled terminfo entry",
                                                    "ARC archive",
                                                    "TGA image",
                                                    "TGA image",
                                                    "AC-3 audio",
                                                    "E-AC-3 audio",
                                                    "MP2 audio",
                                                    "Interpreter script",
                                                    "mbox mail folder",
                                                    "zlib compressed data",
                                                    "JPEG XL image",
                                                    "STL model"};
  EXPECT_EQ(last, expected);
}

// Each instance identifies one ShippedCase against the shared catalogue.
class ShippedSample : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedSample, IsIdentified) {
  const ShippedCase& c = GetParam();
  Shipped& s = shipped();
  ASSERT_EQ(s.errorCount, 0u);
  IdentifyResult result = s.identify(c.label, c.sample);
  // The code is compared before the record, and the record is asserted non-null before its name,
  // extension and group are read.
  EXPECT_EQ(result.code, c.code);
  ASSERT_NE(result.record, nullptr);
  EXPECT_EQ(result.record->nameText(), c.name);
  EXPECT_EQ(result.record->extensionText(), c.extension);
  // The group index is checked before use for built-in results as well; those must also have a
  // group, whose name is empty.
  ASSERT_LT(result.record->group, s.catalogue.groups.size());
  EXPECT_EQ(s.catalogue.groups[result.record->group].nameText(), c.group);
  // Results of the built-in classification carry no group name; shipped formats all do.
  EXPECT_EQ(s.isShipped(result.record), !c.group.empty());
}

// Each case becomes one test instance, named by its label.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSample, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<ShippedCase>& caseInfo) {
                           return caseInfo.param.label;
                         });

// The sample files of tests/samples (samples_test.cc checks what each is identified as).
std::vector<std::string> sampleFiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  // The error_code overload makes a missing samples directory give no files; recursion reaches
  // each domain's files, and every manifest is left out.
  for (const auto& entry :
       fs::recursive_directory_iterator(ZEPH_SOURCE_DIR "/tests/samples", error)) {
    if (entry.is_regular_file() && entry.path().filename() != "manifest.tsv") {
      files.push_back(entry.path().string());
    }
  }
  return files;
}

// Each definition, duplicates of a name included, is the one that recognises some sample: a
// sample file of tests/samples or one built above.
TEST(ShippedPatterns, EveryDefinitionRecognisesASample) {
  Shipped& s = shipped();
  ASSERT_EQ(s.errorCount, 0u);
  // Records are kept by address: two definitions of one name count apart, so each needs a sample
  // of its own.
  std::set<const FormatRecord*> recognised;
  for (const ShippedCase& c : allCases()) {
    IdentifyResult result = s.identify(c.label, c.sample);
    // Doubtful results do not count as recognising a definition.
    if (result.code == IdentifyCode::identified) recognised.insert(result.record);
  }
  IdentifyBuffers buffers(s.catalogue);
  for (const std::string& path : sampleFiles()) {
    IdentifyResult result = identifyFile(s.catalogue, buffers, path);
    if (result.code == IdentifyCode::identified) recognised.insert(result.record);
  }
  // Built from the same catalogue, kinds finds the format each text kind leads to.
  TextKindFormats kinds(s.catalogue);
  for (auto which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& format : s.catalogue.list(which)) {
      // A text kind without patterns is named by the text-kind stage, which a guesser reaches
      // for kinds no sure signal gives: it must be the one its label leads to.
      if (isTextKindOnly(*format)) {
        EXPECT_EQ(kinds.find(*textKindOf(*format)), format.get())
            << "\"" << format->nameText() << "\" is not the format of its kind";
        continue;
      }
      // Any other definition must have been the record returned for some built case or sample
      // file.
      EXPECT_TRUE(recognised.count(format.get()) != 0)
          << "no sample for \"" << format->nameText() << "\"";
    }
  }
}

// The shipped set is what most datafiles hold: written and read back, it must identify every
// sample exactly as the compiled set does.
TEST(ShippedPatterns, DatafileRoundTripIdentifiesAlike) {
  Shipped& s = shipped();
  ASSERT_EQ(s.errorCount, 0u);
  FormatCatalogue saved;
  // A second compile into its own catalogue, so saving and loading leave the shared one untouched.
  PatternCompiler compiler(saved, kShippedDirectory);
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  ASSERT_EQ(compiler.errorCount(), 0u);
  // The directory is given with a trailing slash, and the file name apart.
  const std::string scratch = s.scratch.path() + "/";
  // Saved into the scratch directory and read straight back from it.
  ASSERT_TRUE(saveDatafile(saved, scratch, "zeph.ptt"));
  DatafileLoad load = loadDatafile(scratch, "zeph.ptt", false);
  ASSERT_TRUE(load.catalogue.has_value());
  const FormatCatalogue& loaded = *load.catalogue;
  // The loaded catalogue must match in format count and in the head and tail buffer sizes before
  // any sample is compared.
  EXPECT_EQ(loaded.formatCount(), s.catalogue.formatCount());
  EXPECT_EQ(loaded.headBufferSize, s.catalogue.headBufferSize);
  EXPECT_EQ(loaded.tailBufferSize, s.catalogue.tailBufferSize);
  for (const ShippedCase& c : allCases()) {
    SCOPED_TRACE(c.label);
    IdentifyResult expected = s.identify(c.label, c.sample);
    IdentifyResult actual = s.identifyIn(loaded, c.label, c.sample);
    EXPECT_EQ(actual.code, expected.code);
    ASSERT_NE(actual.record, nullptr);
    EXPECT_EQ(actual.record->nameText(), expected.record->nameText());
    EXPECT_EQ(actual.record->extensionText(), expected.record->extensionText());
    // Records of the two catalogues are compared by name, extension, group name and attribute,
    // since their addresses and storage differ.
    EXPECT_EQ(loaded.groups[actual.record->group].nameText(),
              s.catalogue.groups[expected.record->group].nameText());
    EXPECT_EQ(loaded.groups[actual.record->group].attribute,
              s.catalogue.groups[expected.record->group].attribute);
  }
}

}  // namespace
}  // namespace zeph
