#pragma once

#include <cstdint>
#include <span>

#include "formats/format_record.h"
#include "identify/byte_source.h"
#include "identify/detail_field.h"
#include "identify/file_bytes.h"

namespace zeph {

// What the header analysis found: nothing (no record), a doubtful format (the magic was known
// but a plausibility test failed) or an identified format.
struct BuiltinDetection {
  const FormatRecord* record = nullptr;
  bool identified = false;
  // The bytes the analysis fetched from the source could not be read: nothing it found counts.
  bool readFailed = false;
  // Identified, but a pattern format that fully matches the file names it better: a PE image the
  // loader accepts by less than the usual header (the kernel's EFI stub is one too), an NE library
  // that holds fonts alone.
  bool yieldsToPatterns = false;
};

// Recognises the executable, object-file and device-driver formats of the built-in catalogue (one
// header family each in identify/header_<family>.cc, chosen by the file's first two bytes) from
// `head`, the identifier's own head buffer (already filled with the file's first bytes, zero past
// its end). Only for MZ files whose new header lies beyond the head buffer (one read) and for
// ELF ET_DYN files (their program headers and dynamic section: two reads of at most 4 KiB) does it
// read from `source`. A big-endian ELF header has three of its fields turned to little-endian in
// `head`, so pattern formats tried later on the same file see them that way.
BuiltinDetection detectBuiltinFormat(std::span<std::uint8_t> head, ByteSource& source);

// Appends to `out` what the headers of a file the analysis recognised state about it (its
// processor, its kind, how it is linked), read by the family of its first two bytes. Only what
// the headers hold is told: a field whose bytes lie past the file's end (or that a stream let go
// by) is left out. Its reads of the file are bounded as the analysis's are. False when a read
// failed: the bytes can no longer be read, and the file with them. `format` is the format the
// analysis found, whose verdict the family need not read the file again for.
bool appendHeaderDetail(const FormatRecord& format, const FileBytes& bytes, Detail& out);

// Whether the analysis looks past the first two bytes of a file that begins with `head` (a byte
// missing from a shorter file counts as zero). For any other file it finds nothing, so neither
// it nor the clearing of the head buffer it needs is worth its time.
bool startsLikeBuiltinFormat(std::span<const std::uint8_t> head);

// The image-size plausibility test of an MZ-style header (MZ, MP, MQ and DL files).
bool checkDosImageSize(std::span<const std::uint8_t> header, std::uint64_t fileSize);

// The plausibility test of a 224-byte PE32 optional header: image base on a 64 KiB boundary,
// 16 data directories, section alignment a power of two from 16 to 65536.
bool checkPeOptionalHeader(std::span<const std::uint8_t> optionalHeader);

// The same test for a 240-byte PE32+ optional header (64-bit programs and libraries): its image
// base is 64 bits wide, and its data-directory count sits 16 bytes further on.
bool checkPe64OptionalHeader(std::span<const std::uint8_t> optionalHeader);

}  // namespace zeph
