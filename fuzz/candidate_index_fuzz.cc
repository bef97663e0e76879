// Builds a small random catalogue from the first bytes of the input (offsets near the start, near
// the end and far out, search windows, wildcards, alternatives, optional patterns, all three
// lists, records no key describes, buffers sized right or too small) and identifies the rest of the
// input, padded out on request, through the index and through the whole-head reference that tries
// every format: the two must agree.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_file.h"
#include "support/reference_identify.h"

namespace zeph {
namespace {

// Hands out input bytes; zero once they run out.
class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t byte() { return position_ < bytes_.size() ? bytes_[position_++] : 0; }
  std::span<const std::uint8_t> rest() const { return bytes_.subspan(position_); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

constexpr std::array<std::int32_t, 12> kOffsets = {0, 1, 2, 3, 8, 257, 1080, 32769, -1, -2, -4, -9};

std::int32_t pickOffset(InputReader& in) {
  std::uint8_t choice = in.byte();
  if (choice < 0xC0) return kOffsets[choice % kOffsets.size()];
  return static_cast<std::int32_t>(choice) - 0xE0;  // -32 to 31
}

// Wildcards where the input asks for them, but never a whole alternative of them: no record the
// loader accepts has one.
void addWildcards(PatternBody& body, InputReader& in) {
  for (std::size_t alternative = 0; alternative < body.alternativeCount(); ++alternative) {
    std::size_t start = alternative * body.length();
    std::size_t kept = in.byte() % body.length();  // always compared
    for (std::size_t index = 0; index < body.length(); ++index) {
      if (index == kept || in.byte() % 3 != 0) continue;
      body.mask()[start + index] = kAnyByteMask;
      body.bytes()[start + index] = 0;
    }
  }
}

// A window as wide as the input asks, as long as an end-anchored one still ends before the end.
std::uint16_t pickWindowSpan(std::int32_t offset, std::size_t length, InputReader& in) {
  std::int64_t span = in.byte() % 48;
  if (offset < 0) span = std::min<std::int64_t>(span, -std::int64_t{offset} - length);
  return static_cast<std::uint16_t>(std::max<std::int64_t>(span, 0));
}

void addPattern(FormatRecord& format, std::size_t slot, InputReader& in) {
  PatternRecord& pattern = format.patterns[slot];
  pattern.offset = pickOffset(in);
  auto length = static_cast<std::uint16_t>(in.byte() % 6);
  auto alternatives = static_cast<std::uint8_t>(1 + in.byte() % 3);
  std::uint8_t kind = in.byte();
  if (length == 0) return;  // an empty body: a slot nothing can match
  bool masked = (kind & 1) != 0;
  PatternBody body(length, alternatives, masked);
  // Few distinct byte values, so that patterns meet the file's bytes and each other's.
  for (auto& byte : body.bytes()) byte = static_cast<std::uint8_t>(in.byte() % 4);
  if (masked) {
    std::fill(body.mask().begin(), body.mask().end(), kCompareMask);
    addWildcards(body, in);
  }
  if ((kind & 2) != 0) pattern.windowSpan = pickWindowSpan(pattern.offset, length, in);
  if (pattern.offset >= 0) {
    format.headExtent = std::max<std::uint32_t>(format.headExtent,
                                                static_cast<std::uint32_t>(std::min<std::int64_t>(
                                                    pattern.windowEnd() + length, kMaxHeadOffset)));
  } else {
    format.tailExtent =
        std::max<std::uint16_t>(format.tailExtent, static_cast<std::uint16_t>(-pattern.offset));
  }
  pattern.body = std::move(body);
}

std::uint32_t roundedBufferSize(std::uint32_t extent, std::uint32_t minimum) {
  std::uint32_t size = minimum;
  while (size < extent) size *= 2;
  return size;
}

FormatCatalogue randomCatalogue(InputReader& in) {
  FormatCatalogue catalogue;
  std::uint8_t header = in.byte();
  std::size_t count = header % 16;
  std::uint32_t headExtent = 0;
  std::uint32_t tailExtent = 0;
  for (std::size_t index = 0; index < count; ++index) {
    auto format =
        std::make_unique<FormatRecord>(std::string(1, static_cast<char>('A' + index)), ".f", 0);
    std::uint8_t shape = in.byte();
    std::size_t patterns = 1 + shape % 4;
    for (std::size_t slot = 0; slot < patterns; ++slot) addPattern(*format, slot, in);
    format->patternCount = static_cast<std::uint8_t>(patterns);
    if (shape & 0x40) format->patternCount = (shape & 0x80) ? 0 : 9;  // records never matching
    format->optionalCount = static_cast<std::uint8_t>(in.byte() % 5);
    headExtent = std::max<std::uint32_t>(headExtent, format->headExtent);
    tailExtent = std::max<std::uint32_t>(tailExtent, format->tailExtent);
    std::uint8_t list = (shape >> 2) % 3;
    format->inLastList = list == 2;
    catalogue.appendFormat(static_cast<AnchorList>(list), std::move(format));
  }
  // Usually sized as the compiler sizes them; sometimes too small for the formats.
  bool tooSmall = header & 0x10;
  catalogue.headBufferSize = tooSmall ? 128 : roundedBufferSize(headExtent, 128);
  catalogue.tailBufferSize = (header & 0x20) ? 32 : roundedBufferSize(tailExtent, 32);
  return catalogue;
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  InputReader in({data, size});
  FormatCatalogue catalogue = randomCatalogue(in);
  // The file: the rest of the input, padded with a repeated byte to reach far signatures.
  std::uint8_t padding = in.byte();
  std::vector<std::uint8_t> file(in.rest().begin(), in.rest().end());
  if (padding & 0x80) file.resize(file.size() + (padding & 0x7F) * 300, padding % 4);
  IdentifyOptions options{(padding & 0x40) == 0};

  CatalogueIndex index(catalogue);
  IdentifyBuffers indexed(catalogue);
  MemoryByteSource first(file);
  IdentifyResult expected = testing::identifyByReference(catalogue, file, options);
  IdentifyResult viaIndex = identifyBytes(index, indexed, first, options);
  auto same = [&expected](const IdentifyResult& result) {
    return result.code == expected.code && result.record == expected.record &&
           result.missingSlots == expected.missingSlots;
  };
  if (!same(viaIndex)) __builtin_trap();
  return 0;
}
