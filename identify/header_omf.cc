// OMF object files (Intel's relocatable object module format): a file of records, the first of
// which is checked.
#include <cstddef>
#include <cstdint>

#include "identify/header_family.h"

namespace zeph {

namespace {

// The first record's length field follows its type byte.
constexpr std::size_t kOmfRecordLength = 1;
constexpr std::size_t kOmfRecordFraming = 3;  // type byte and length field
constexpr std::uint32_t kOmfMaxFirstRecord = 0x400;
constexpr std::uint32_t kOmfMaxPlausibleRecord = 0x100;

}  // namespace

bool analyseOmf(HeaderAnalysis& analysis) {
  FieldView head = analysis.head();
  std::uint32_t length = head.u16(kOmfRecordLength);
  if (length > kOmfMaxFirstRecord) return false;
  analysis.setFormat(BuiltinFormat::omfObject);
  if (length == 0 || length > kOmfMaxPlausibleRecord) return false;
  std::size_t recordBytes = length + kOmfRecordFraming;
  // The checksum can only be verified when the whole record is in the buffer.
  if (recordBytes >= head.size()) return true;
  std::uint8_t sum = 0;
  for (std::uint8_t byte : head.bytes().first(recordBytes)) {
    sum = static_cast<std::uint8_t>(sum + byte);
  }
  return sum == 0;
}

}  // namespace zeph
