// DOS device drivers without an MZ header: a driver header whose link to the next driver is the
// end of the chain.
#include <cstddef>
#include <cstdint>

#include "identify/header_family.h"

namespace zeph {

namespace {

constexpr std::uint32_t kDriverEndOfChain = 0xFFFFFFFF;
constexpr std::uint64_t kDriverMaxFileSize = 0x10000;
constexpr std::size_t kDriverAttributes = 0x04;
constexpr std::size_t kDriverStrategyEntry = 0x06;
constexpr std::size_t kDriverInterruptEntry = 0x08;
constexpr std::uint16_t kDriverCharacterDevice = 0x8000;
constexpr std::uint16_t kDriverReservedAttributes = 0x072C;
constexpr std::uint16_t kDriverMinEntry = 0x12;
constexpr std::uint16_t kDriverFillAttributes = 0xFFFF;

}  // namespace

bool analyseDeviceDriver(HeaderAnalysis& analysis) {
  FieldView head = analysis.head();
  std::uint64_t fileSize = analysis.fileSize();
  if (head.u32(0) != kDriverEndOfChain || fileSize >= kDriverMaxFileSize) return false;
  std::uint16_t attributes = head.u16(kDriverAttributes);
  std::uint16_t strategy = head.u16(kDriverStrategyEntry);
  std::uint16_t interrupt = head.u16(kDriverInterruptEntry);
  int disagreeing = ((attributes & kDriverReservedAttributes) != 0) +
                    (strategy < kDriverMinEntry || strategy >= fileSize) +
                    (interrupt < kDriverMinEntry || interrupt >= fileSize);
  // One field that disagrees makes a doubtful driver. Where most of them do, or the attributes
  // are all ones (the fill going on: no driver sets every reserved bit), four bytes of 0xFF are
  // all the file has of a driver. Such fill is common in binary data (erased flash in a firmware
  // image, and so the later pieces of a split archive that holds one): no driver at all.
  if (disagreeing >= 2 || attributes == kDriverFillAttributes) return false;
  analysis.setFormat((attributes & kDriverCharacterDevice) != 0 ? BuiltinFormat::dosCharacterDriver
                                                                : BuiltinFormat::dosBlockDriver);
  return disagreeing == 0;
}

}  // namespace zeph
