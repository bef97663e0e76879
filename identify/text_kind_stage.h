#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/format_catalogue.h"
#include "formats/text_kind_property.h"
#include "identify/text_kind_guesser.h"

namespace zeph {

// The formats a catalogue ties to each text-kind label ("kind = python"): the first of each, in
// the order formats are tried, so that a user's own format for a kind wins over the shipped one.
// Built once per catalogue; read-only after.
class TextKindFormats {
 public:
  explicit TextKindFormats(const FormatCatalogue& catalogue);

  // Whether the catalogue names any kind: without, the stage has nothing to name and costs
  // nothing.
  bool empty() const { return empty_; }
  // The format of `label`, or null when the catalogue has none.
  const FormatRecord* find(std::string_view label) const;

 private:
  std::array<const FormatRecord*, kTextKindLabels.size()> formats_{};
  bool empty_ = true;
};

// The kind the sure signals give the text, as a label: its interpreter line, an editor's mode
// line, a strict parse as JSON or JSON Lines, an HTML page's first element, a unified diff, a
// Dockerfile, a CMake script, a table of delimited fields. A byte-order mark at the start is
// skipped. `whole` says whether `text` is the whole file. Nothing when no signal is sure: a text
// that only mentions a language has none.
std::optional<std::string_view> sureTextKind(std::span<const std::uint8_t> text, bool whole);

// The text-kind stage: the format of the kind the sure signals give, else the one `guesser` (when
// there is one) gives, else null. A label the catalogue has no format for names nothing.
const FormatRecord* textKindFormat(const TextKindFormats& formats,
                                   std::span<const std::uint8_t> text, bool whole,
                                   const TextKindGuesser* guesser);

}  // namespace zeph
