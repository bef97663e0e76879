#pragma once

#include <optional>
#include <string_view>

#include "formats/format_record.h"
#include "patterns/property_result.h"

namespace zeph {

// Applies a detail line to the open format, or gives nothing when `key` is not "detail" or
// "detail NAME". The forms:
//   detail = reader                       a reader in code (jpeg, webp, tiff, ...)
//   detail NAME = TYPE@OFFSET [>> SHIFT] [& MASK] [+ ADD | - SUB] [in MIN..MAX] [{V: W, ...}]
//   detail NAME = text@OFFSET:LENGTH [{V: W, ...}]
// where TYPE is u8, u16le, u16be, u32le, u32be, i16le, i16be, i32le or i32be, an OFFSET below 0
// counts from the end, numbers are decimal or 0x hexadecimal, and a table row "V: W" shows W for
// the value V ("*" for V names every other value, "*" for W the value itself); a value the table
// does not name, or outside MIN..MAX, leaves the field out.
std::optional<PropertyResult> parseDetailLine(FormatRecord& format, std::string_view key,
                                              std::string_view value);

}  // namespace zeph
