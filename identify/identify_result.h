#pragma once

#include <cstdint>

#include "formats/format_record.h"
#include "identify/detail_field.h"
#include "identify/text_charset.h"
#include "identify/text_newline.h"

namespace zeph {

enum class IdentifyCode : int {
  cannotOpen = -1,
  unknownFormat = 0,
  identified = 1,
  doubtful = 2,
};

// How far into a file an identified format's nearest pattern must lie for the bytes before it to
// be looked at for another format it also holds (`also`): one disk sector, the room a boot record
// or partition table takes.
inline constexpr std::uint32_t kAlsoLead = 512;

// What identification found for one file. `record` points into the catalogue or the built-in
// catalogue (it owns nothing) and is set exactly for `identified` and `doubtful`.
struct IdentifyResult {
  IdentifyCode code = IdentifyCode::unknownFormat;
  const FormatRecord* record = nullptr;
  // For a doubtful match, the record's optional patterns the identified bytes do not hold, one
  // bit per slot (see missingOptionalSlots). Taken with the match, since the file may have
  // changed by the time the result is shown.
  std::uint8_t missingSlots = 0;
  // For a record whose MIME type is a text type, the character set its first bytes show.
  TextCharset charset = TextCharset::unknown;
  // For a text (a record with a text MIME type or a text kind), the line ends its first bytes
  // hold; found with the charset.
  TextNewline newline = TextNewline::unknown;
  // For a file that cannot be opened, why (an errno value), or 0 when its bytes could not be read.
  int error = 0;
  // For an identified format found only by bytes a sector or more into the file, the first other
  // format that fully matches the bytes before them (see kAlsoLead): the partition table of a
  // hybrid ISO 9660 image. Null for every other result.
  const FormatRecord* also = nullptr;
  // The facts the identified format's bytes state (its processor, its size), when they were asked
  // for (IdentifyOptions::detail); empty for every other result, so that it costs nothing to copy.
  Detail detail{};
};

}  // namespace zeph
