#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "formats/format_record.h"
#include "identify/match_result.h"

namespace zeph {

// Whether any alternative of the pattern equals the bytes at the start of `bytes`, wildcards
// matching any byte. A pattern without a body, or one longer than the bytes at hand, never
// matches.
bool matchPattern(const PatternRecord& pattern, std::span<const std::uint8_t> bytes);

// Where in `held` bytes (the head for a start-anchored pattern, the tail for an end-anchored
// one) the pattern may begin: the first and last position, or nothing when no start leaves room
// for the whole pattern within them.
std::optional<std::pair<std::size_t, std::size_t>> startRange(const PatternRecord& pattern,
                                                              std::size_t held);

// Whether alternative `index` of the body equals the bytes at `bytes`, which hold at least
// `length()` bytes; wildcards match any byte.
bool alternativeMatchesAt(const PatternBody& body, std::size_t index, const std::uint8_t* bytes);

// Whether the pattern occurs at its offset, or for a search pattern at any offset of its window,
// within the valid head bytes (the file's first bytes) or tail bytes (its last bytes) that its
// anchor names. Only bytes held are ever compared.
bool patternOccurs(const PatternRecord& pattern, std::span<const std::uint8_t> head,
                   std::span<const std::uint8_t> tail);

// What a format's search patterns were found to do, one flag per search pattern in slot order,
// when a scan of the whole catalogue has already looked for them; empty to look for them here.
using SearchOutcomes = std::span<const std::uint8_t>;

// Compares the format's patterns, in slot order, with the valid head bytes of a file (its first
// bytes) and the valid tail bytes (its last bytes; empty while the tail is not read yet). A
// pattern that would reach outside those bytes does not match, so a record read from anywhere
// can never cause a read outside them; a record claiming no patterns or more than eight never
// matches. Search patterns take their outcome from `searched` when it is given.
MatchResult matchFormat(const FormatRecord& format, std::span<const std::uint8_t> head,
                        std::span<const std::uint8_t> tail, SearchOutcomes searched = {});

}  // namespace zeph
