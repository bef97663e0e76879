// DOS programs: the MZ header, the device drivers that wear one, the HP 100LX/200LX programs
// that share its layout, and the dispatch to the new header (NE, LE, LX, PE, ...) an MZ header
// may point to.
#include <array>
#include <cstddef>
#include <cstdint>

#include "identify/header_analysis.h"
#include "identify/header_family.h"

namespace zeph {

namespace {

// MZ header (also the layout the MP, MQ and DL headers share).
constexpr std::size_t kMzLastPageBytes = 0x02;
constexpr std::size_t kMzPageCount = 0x04;
constexpr std::size_t kMzRelocationCount = 0x06;
constexpr std::size_t kMzHeaderParagraphs = 0x08;
constexpr std::size_t kMzMinAllocation = 0x0A;
constexpr std::size_t kMzMaxAllocation = 0x0C;
constexpr std::size_t kMzRelocationTable = 0x18;
constexpr std::size_t kMzNewHeaderOffset = 0x3C;
constexpr std::uint16_t kMzMaxLastPageBytes = 0x1FF;
constexpr std::uint16_t kMzMinRelocationTable = 0x1C;
constexpr std::uint32_t kMzPageSize = 512;
constexpr std::uint32_t kParagraphSize = 16;
constexpr std::uint16_t kMzMinHeaderParagraphs = 2;
constexpr std::uint32_t kNewHeaderMinOffset = 2;
// A PE signature, a COFF file header and a 224-byte optional header: all any new header test uses.
constexpr std::size_t kNewHeaderWindowSize = 248;
// The PE signature and the COFF file header: the least of a PE header a file must hold.
constexpr std::size_t kPeFileHeaderEnd = 24;
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"

using NewHeaderAnalyser = bool (*)(HeaderAnalysis& analysis, FieldView header);

// The new headers by their signature, the u16 at their start.
struct NewHeaderRow {
  std::uint16_t signature;
  NewHeaderAnalyser analyse;
};

constexpr NewHeaderRow kNewHeaders[] = {
    {0x454E, analyseNe},            // "NE"
    {0x454C, analyseLe},            // "LE"
    {0x584C, analyseLx},            // "LX"
    {0x3357, analyseLeCollection},  // "W3"
    {0x4550, analysePe},            // "PE"
    {0x4C50, analysePe},            // "PL"
};

bool plainDos(HeaderAnalysis& analysis) {
  FieldView head = analysis.head();
  if (head.u16(kMzLastPageBytes) == 0 && head.u16(kMzPageCount) == 0) {
    analysis.setFormat(BuiltinFormat::mzDeviceDriver);
    // Such a driver's header claims the paragraphs of the whole file plus one page.
    return std::uint64_t{head.u16(kMzHeaderParagraphs)} * kParagraphSize ==
           analysis.fileSize() + kMzPageSize;
  }
  analysis.setFormat(BuiltinFormat::dosExecutable);
  return checkDosImageSize(head.bytes(), analysis.fileSize());
}

// A PE header that the file's end cuts short of a whole window. The loader maps an image's headers
// with zeros past the file's end, and the smallest valid images (their PE header inside the DOS
// header, at offset 4) end before a whole optional header would; their header is examined with
// the missing bytes as zeros, as the loader sees it. Any other short new header leaves the file a
// plain DOS one.
bool shortPe(HeaderAnalysis& analysis, std::uint32_t offset,
             std::array<std::uint8_t, kNewHeaderWindowSize>& zeroed) {
  FieldView got = analysis.fetch(offset, kNewHeaderWindowSize, zeroed);
  if (analysis.readFailed()) return false;
  if (got.size() < kPeFileHeaderEnd || got.u32(0) != kPeSignature) return plainDos(analysis);
  return analysePe(analysis, FieldView(zeroed));
}

}  // namespace

bool analyseMz(HeaderAnalysis& analysis) {
  analysis.setFormat(BuiltinFormat::dosExecutable);
  FieldView head = analysis.head();
  std::uint64_t fileSize = analysis.fileSize();
  std::uint32_t newHeaderOffset = head.u32(kMzNewHeaderOffset);
  if (newHeaderOffset < kNewHeaderMinOffset || newHeaderOffset > fileSize) {
    return plainDos(analysis);
  }
  // A new header cut short by the end of the file is read from the file, never from the head
  // buffer, so the result cannot depend on whether that buffer happens to reach past the end.
  std::uint64_t windowEnd = std::uint64_t{newHeaderOffset} + kNewHeaderWindowSize;
  std::array<std::uint8_t, kNewHeaderWindowSize> fetched{};
  if (fileSize < windowEnd) return shortPe(analysis, newHeaderOffset, fetched);

  FieldView window;
  if (head.size() >= windowEnd) {
    window = FieldView(head.bytes().subspan(newHeaderOffset, kNewHeaderWindowSize));
  } else {
    // The new header lies beyond the head buffer: fetch only the part the tests look at. A stream
    // that let it go by leaves the program a DOS one that nothing confirmed.
    if (!analysis.holds(newHeaderOffset, kNewHeaderWindowSize)) return false;
    window = analysis.fetch(newHeaderOffset, kNewHeaderWindowSize, fetched);
    if (analysis.readFailed()) return false;
    if (window.size() < kNewHeaderWindowSize) return plainDos(analysis);
  }
  for (const NewHeaderRow& row : kNewHeaders) {
    if (window.u16(0) == row.signature) return row.analyse(analysis, window);
  }
  return plainDos(analysis);
}

bool analyseHpLx(HeaderAnalysis& analysis) {
  analysis.setFormat(BuiltinFormat::hpLxExecutable);
  return checkDosImageSize(analysis.head().bytes(), analysis.fileSize());
}

bool checkDosImageSize(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  FieldView mz(header);
  std::uint16_t lastPageBytes = mz.u16(kMzLastPageBytes);
  if (lastPageBytes > kMzMaxLastPageBytes) return false;
  if (mz.u16(kMzRelocationCount) != 0 && mz.u16(kMzRelocationTable) < kMzMinRelocationTable) {
    return false;
  }
  // Wraps like the 32-bit arithmetic of the loaders: no pages gives 0xFFFFFE00.
  std::uint32_t base = (std::uint32_t{mz.u16(kMzPageCount)} - 1) * kMzPageSize;
  if (std::uint64_t{base} + lastPageBytes == fileSize) return true;
  return mz.u16(kMzHeaderParagraphs) >= kMzMinHeaderParagraphs && base <= fileSize &&
         mz.u16(kMzMinAllocation) <= mz.u16(kMzMaxAllocation);
}

void describeMz(HeaderAnalysis& analysis, Detail& out) {
  std::uint32_t newHeaderOffset = analysis.head().u32(kMzNewHeaderOffset);
  std::uint64_t windowEnd = std::uint64_t{newHeaderOffset} + kNewHeaderWindowSize;
  // A plain DOS program's header says nothing a user asks about.
  if (newHeaderOffset < kNewHeaderMinOffset || windowEnd > analysis.fileSize()) return;
  std::array<std::uint8_t, kNewHeaderWindowSize> fetched{};
  FieldView window = analysis.bytesAt(newHeaderOffset, kNewHeaderWindowSize, fetched);
  if (window.size() < kNewHeaderWindowSize) return;
  switch (window.u16(0)) {
    case 0x454E:  // "NE"
      describeNe(window, out);
      break;
    case 0x454C:  // "LE"
    case 0x584C:  // "LX"
      describeLe(window, out);
      break;
    case 0x4550:  // "PE"
    case 0x4C50:  // "PL"
      describePe(analysis, newHeaderOffset, out);
      break;
    default:
      break;
  }
}

}  // namespace zeph
