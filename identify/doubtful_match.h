#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/format_record.h"
#include "identify/pattern_matcher.h"

namespace zeph {

// An optional pattern of a format that a file's bytes do not hold: where it is looked for (from
// the start when 0 or more, from the end when negative), for a window also the last offset it
// may begin at, and how many bytes it spans.
struct MissingPattern {
  std::int32_t offset = 0;
  std::optional<std::int64_t> end;
  std::uint16_t size = 0;

  bool operator==(const MissingPattern&) const = default;
};

// Why a match of `format` is doubtful: the slots of the optional patterns that the head and tail
// bytes do not hold, one bit per slot (bit N for slot N). Identification stops at the first that
// fails; this looks at them all, compares the same bytes and takes search outcomes from
// `searched` as matchFormat does.
std::uint8_t missingOptionalSlots(const FormatRecord& format, std::span<const std::uint8_t> head,
                                  std::span<const std::uint8_t> tail, SearchOutcomes searched = {});

// The patterns of `format` in the slots `slots` names, in slot order.
std::vector<MissingPattern> missingPatterns(const FormatRecord& format, std::uint8_t slots);

}  // namespace zeph
