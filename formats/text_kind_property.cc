/*
 * Matches text-kind labels without regard to case, and decides from a record's kind property and
 * pattern count whether it is purely a text kind.
 */
#include "formats/text_kind_property.h"

#include <algorithm>

#include "platform/text.h"

namespace zeph {

std::optional<std::string_view> knownTextKind(std::string_view word) {
  auto found = std::find_if(
      kTextKindLabels.begin(), kTextKindLabels.end(),
      [word](std::string_view label) { return platform::equalsIgnoringAsciiCase(label, word); });
  if (found == kTextKindLabels.end()) return std::nullopt;
  // The table's spelling is returned, so "PYTHON" yields "python".
  return *found;
}

std::optional<std::string_view> textKindOf(const FormatRecord& format) {
  return format.properties.find(kTextKindProperty);
}

bool isTextKindOnly(const FormatRecord& format) {
  std::optional<std::string_view> kind = textKindOf(format);
  // A pattern-free record whose kind is "text" is not text-kind-only, so recordViolation holds it
  // to the 1-to-8 pattern count.
  return format.patternCount == 0 && kind && *kind != kAnyTextKind;
}

}  // namespace zeph
