#include "identify/header_analysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "identify/header_family.h"

namespace zeph {

namespace {

// One row of the dispatch: the files whose first two bytes, read little-endian and masked, equal
// `magic` go to `analyse`.
struct FamilyRow {
  std::uint16_t magic;
  std::uint16_t mask;
  HeaderAnalyser analyse;
  // What the family reads of the detail of a file it recognised; null: nothing.
  HeaderDescriber describe = nullptr;
};

// The head bytes the describers look at: the first read's window, as the analysis had it.
constexpr std::size_t kDetailHeadSize = 4096;

constexpr std::uint16_t kBothBytes = 0xFFFF;
// OMF files are told by their first byte, a record type, alone.
constexpr std::uint16_t kFirstByte = 0x00FF;

// Every file the analysis looks past its first two bytes of, the family that does, and what it
// reads of the detail: the one list both the dispatch and startsLikeBuiltinFormat read. The first
// row that fits wins.
constexpr FamilyRow kFamilies[] = {
    {0x0080, kFirstByte, analyseOmf},                 // OMF: a record type, the first byte alone
    {0x5A4D, kBothBytes, analyseMz, describeMz},      // "MZ"
    {0x4D5A, kBothBytes, analyseMz, describeMz},      // "ZM"
    {0x4C44, kBothBytes, analyseHpLx},                // "DL"
    {0x504D, kBothBytes, analyseOldPharLap},          // "MP"
    {0x514D, kBothBytes, analyseRex},                 // "MQ"
    {0x3250, kBothBytes, analysePharLap286},          // "P2"
    {0x3350, kBothBytes, analysePharLap386},          // "P3"
    {0x457F, kBothBytes, analyseElf, describeElf},    // 7F 'E'
    {0xFFFF, kBothBytes, analyseDeviceDriver},        // DOS device driver: end of the chain
    {0x014C, kBothBytes, analyseCoff, describeCoff},  // COFF, i386
    {0x8664, kBothBytes, analyseCoffWindows, describeCoff},      // COFF, x86-64 (Windows compilers)
    {0xAA64, kBothBytes, analyseCoffWindows, describeCoff},      // COFF, ARM64 (Windows compilers)
    {0x0154, kBothBytes, analyseCoffPtx, describeCoff},          // COFF, PTX
    {0x0175, kBothBytes, analyseCoffAix, describeCoff},          // COFF, AIX
    {0x0107, kBothBytes, analyseAoutObject, describeAout},       // a.out object (OMAGIC)
    {0x0108, kBothBytes, analyseAoutPure, describeAout},         // a.out pure program (NMAGIC)
    {0x010B, kBothBytes, analyseAoutDemandPaged, describeAout},  // a.out demand-paged (ZMAGIC)
    {0x00CC, kBothBytes, analyseAoutDemandPaged, describeAout},  // a.out demand-paged (QMAGIC)
    {0x010D, kBothBytes, analyseBoutObject},                     // b.out object
};

constexpr bool fits(const FamilyRow& row, std::uint16_t magic) {
  return (magic & row.mask) == row.magic;
}

// Each row is reached: no earlier row takes its magic, so no family shadows another.
constexpr bool everyRowReached() {
  for (std::size_t row = 0; row < std::size(kFamilies); ++row) {
    if ((kFamilies[row].magic & kFamilies[row].mask) != kFamilies[row].magic) return false;
    for (std::size_t earlier = 0; earlier < row; ++earlier) {
      if (fits(kFamilies[earlier], kFamilies[row].magic)) return false;
    }
  }
  return true;
}
static_assert(everyRowReached(), "a row of kFamilies can never be reached");

// The first two bytes of a file beginning with `head`, little-endian; a byte missing from a very
// short file counts as zero, as the zero-filled head buffer holds it.
std::uint16_t leadingMagic(std::span<const std::uint8_t> head) {
  std::uint8_t first = head.empty() ? 0 : head[0];
  return first | (head.size() < 2 ? 0 : std::uint16_t{head[1]} << 8);
}

// The row of the family that examines a file beginning with `magic`, if any.
const FamilyRow* familyOf(std::uint16_t magic) {
  const auto* row = std::find_if(std::begin(kFamilies), std::end(kFamilies),
                                 [magic](const FamilyRow& family) { return fits(family, magic); });
  return row == std::end(kFamilies) ? nullptr : row;
}

}  // namespace

FieldView HeaderAnalysis::fetch(std::uint64_t offset, std::uint64_t size,
                                std::span<std::uint8_t> buffer) {
  if (offset >= fileSize_) return {};
  std::uint64_t wanted = std::min<std::uint64_t>({size, buffer.size(), fileSize_ - offset});
  // Bytes a stream did not keep are looked at as none, as the file's end would leave them.
  if (!source_.holds(offset, wanted)) return {};
  std::optional<std::size_t> got = source_.readAt(offset, buffer.first(wanted));
  // Bytes that cannot be read leave the file undecided, as every failed read does.
  if (!got) {
    readFailed_ = true;
    return {};
  }
  return FieldView(buffer.first(*got));
}

bool appendHeaderDetail(const FormatRecord& format, const FileBytes& bytes, Detail& out) {
  const FamilyRow* family = familyOf(leadingMagic(bytes.head));
  if (family == nullptr || family->describe == nullptr) return true;
  // The describers read the head as the analysis did, from a copy of its own: the analysis may
  // have turned fields around in the workspace's head.
  std::array<std::uint8_t, kDetailHeadSize> copy;
  std::size_t size = std::min(bytes.head.size(), kDetailHeadSize);
  std::copy_n(bytes.head.begin(), size, copy.begin());
  HeaderAnalysis analysis{std::span<std::uint8_t>(copy).first(size), bytes.source};
  analysis.setRecord(format);
  family->describe(analysis, out);
  return !analysis.readFailed();
}

FieldView HeaderAnalysis::bytesAt(std::uint64_t offset, std::uint64_t size,
                                  std::span<std::uint8_t> buffer) {
  if (offset >= fileSize_) return {};
  std::uint64_t wanted = std::min<std::uint64_t>({size, buffer.size(), fileSize_ - offset});
  std::span<const std::uint8_t> held = head_.bytes();
  if (offset <= held.size() && wanted <= held.size() - offset) {
    return FieldView(held.subspan(offset, wanted));
  }
  return fetch(offset, size, buffer);
}

bool startsLikeBuiltinFormat(std::span<const std::uint8_t> head) {
  return familyOf(leadingMagic(head)) != nullptr;
}

BuiltinDetection detectBuiltinFormat(std::span<std::uint8_t> head, ByteSource& source) {
  std::uint16_t magic = leadingMagic(head);
  const FamilyRow* family = familyOf(magic);
  if (family == nullptr) return {};
  HeaderAnalysis analysis(head, source);
  bool passed = family->analyse(analysis);
  if (analysis.readFailed()) return {nullptr, false, true};
  return {analysis.record(), passed && analysis.record() != nullptr, false, analysis.yields()};
}

}  // namespace zeph
