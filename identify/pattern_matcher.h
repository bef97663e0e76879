#pragma once

#include <cstdint>
#include <span>

#include "formats/format_record.h"
#include "identify/match_result.h"

namespace zeph {

// Whether any alternative of the pattern equals the bytes at the start of `bytes`. A pattern
// without a body, or one longer than the bytes at hand, never matches.
bool matchPattern(const PatternRecord& pattern, std::span<const std::uint8_t> bytes);

// Whether the pattern matches where its offset puts it in the head or the tail bytes (see
// matchFormat); a pattern reaching outside them does not.
bool patternMatchesAt(const PatternRecord& pattern, std::span<const std::uint8_t> head,
                      std::span<const std::uint8_t> tail);

// Compares the format's patterns, in slot order, with the valid head bytes of a file (its first
// bytes) and the valid tail bytes (its last bytes; empty while the tail is not read yet). A
// pattern that would reach outside those bytes does not match, so a record read from anywhere
// can never cause a read outside them; a record claiming no patterns or more than eight never
// matches.
MatchResult matchFormat(const FormatRecord& format, std::span<const std::uint8_t> head,
                        std::span<const std::uint8_t> tail);

}  // namespace zeph
