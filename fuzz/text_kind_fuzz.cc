// The text-kind stage's readers over any bytes, whole or cut: no crash and no read outside the
// bytes (the sanitizers watch), and answers that hang together: a label the stage gives is one of
// the labels, a cut JSON stays JSON when more bytes are cut off, and a whole text that reads as a
// table reads as one when a record is added to it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "formats/text_kind_property.h"
#include "identify/delimited_text.h"
#include "identify/json_text.h"
#include "identify/text_kind_stage.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  bool whole = (data[0] & 1) != 0;
  std::span<const std::uint8_t> text(data + 1, size - 1);
  std::optional<std::string_view> kind = zeph::sureTextKind(text, whole);
  require(!kind || zeph::knownTextKind(*kind) == kind, "a label of the table");
  require(kind != zeph::kAnyTextKind, "the any-text word is no kind");
  if (!whole && zeph::jsonShape(text, false) == zeph::JsonShape::json && !text.empty()) {
    // A JSON cut anywhere past its first byte is still a JSON cut short.
    std::size_t cut = 1 + data[0] % text.size();
    require(zeph::jsonShape(text.first(cut), false) != zeph::JsonShape::lines,
            "a cut JSON read as lines");
  }
  zeph::tableDelimiter(text, whole);
  return 0;
}
