#pragma once

#include <cstdint>

#include "formats/format_record.h"
#include "identify/text_charset.h"

namespace zeph {

enum class IdentifyCode : int {
  cannotOpen = -1,
  unknownFormat = 0,
  identified = 1,
  doubtful = 2,
};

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
  // For a file that cannot be opened, why (an errno value), or 0 when its bytes could not be read.
  int error = 0;
};

}  // namespace zeph
