#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/format_record.h"
#include "identify/byte_source.h"

namespace zeph {

// The checks of a format's structure that its patterns cannot state, because where a field lies
// or how many there are depends on the values of fields before it:
// - an ADTS stream (AAC audio): at the start of the file, or right behind the ID3v2 tag it begins
//   with, a frame header whose fields are valid, followed, at the distance its frame length gives,
//   by the next frame's header of the same stream or by the end of the file;
// - a DER RSA private key (PKCS#1): a SEQUENCE of nine INTEGERs, the first of them 0;
// - a DER DSA private key: a SEQUENCE of six INTEGERs, the first of them 0;
// - a zlib stream: its first bytes inflate (from at most 4 KiB of them) without an error;
// - a PDF body: a header within the first KiB, followed by the binary comment line writers put
//   behind it, or by an object's header at the start of a line where the bytes are not plain text
//   or show a cross-reference table or the end marker;
// - a Windows font file: an NE library without segments whose resources are fonts;
// - an ARC archive: a first entry header with a file name, whose data ends where the next header
//   or the file does.
enum class StructureCheck : std::uint8_t {
  none,
  adtsStream,
  derRsaPrivateKey,
  derDsaPrivateKey,
  zlibStream,
  pdfBody,
  neFont,
  arcEntry,
};

// The check a pattern format is held to, by its "check" property (check_property.h); none for a
// format without one.
StructureCheck structureCheckOf(const FormatRecord& format);

// The check's name for listings of the catalogue ("adts-stream", ...); empty for none.
std::string_view structureCheckName(StructureCheck check);

// Whether the file's bytes have the structure; they are read from `source`, a few bytes at a
// time. Nothing when a read fails: the file cannot be told.
std::optional<bool> structureHolds(StructureCheck check, ByteSource& source);

}  // namespace zeph
