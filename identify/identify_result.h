#pragma once

#include "formats/format_record.h"

namespace zeph {

enum class IdentifyCode : int {
  cannotOpen = -1,
  unknownFormat = 0,
  identified = 1,
  questionable = 2,
};

// What identification found for one file. `record` points into the database or the built-in
// catalogue (it owns nothing) and is set exactly for `identified` and `questionable`.
struct IdentifyResult {
  IdentifyCode code = IdentifyCode::unknownFormat;
  const FormatRecord* record = nullptr;
};

}  // namespace zeph
