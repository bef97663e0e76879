// Pattern literals of any bytes and any declared size: no crash, and an accepted literal's body
// always matches the declared size and stays below 4096 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "patterns/pattern_literal.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t declared = 1 + ((data[0] | (data[1] << 8)) % zeph::kMaxPatternSize);
  // Small sizes are the interesting ones most of the time.
  if (data[1] & 0x80) declared = 1 + data[0] % 16;
  std::string_view literal(reinterpret_cast<const char*>(data + 2), size - 2);
  zeph::PatternRecord slot;
  zeph::LiteralResult result = zeph::parsePatternLiteral(slot, literal, declared, -1);
  require(slot.offset == -1, "offset stored");
  bool accepted =
      result == zeph::LiteralResult::accepted || result == zeph::LiteralResult::unneededFiller;
  require(accepted != slot.body.empty(), "body only for accepted literals");
  if (!accepted) return 0;
  require(slot.body.length() == declared, "length is the declared size");
  require(slot.body.alternativeCount() >= 1, "at least one alternative");
  require(slot.body.byteCount() + 4 < 4096, "body below 4096 bytes");
  return 0;
}
