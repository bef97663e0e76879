#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/pattern_matcher.h"
#include "identify/search_index.h"

namespace zeph {

// What one identifier knows of the search patterns of the file it is identifying: which passes of
// the shared search index it has made over the file, and what they found. Passes are made only
// when needed: the first patterns' once a list reaches a format that begins with a window, the
// later ones' once a format that has them is tried; a file told by a fixed signature before that
// costs nothing here.
class SearchScan {
 public:
  // Forgets the previous file; passes over the next one use `index`.
  void start(const SearchIndex& index);

  // Whether the pass over that end has been made for this file.
  bool made(SearchPass pass, SearchEnd end) const { return (made_ & sideBit(pass, end)) != 0; }
  // Looks for the pass's patterns in `bytes`: the head, or the tail read so far.
  void make(SearchPass pass, SearchEnd end, std::span<const std::uint8_t> bytes);

  // The passes record `index` of `list` needs that have not been made.
  std::uint8_t missing(AnchorList list, std::size_t index) const {
    return static_cast<std::uint8_t>(index_->sidesOf(list, index) & ~made_);
  }

  // The outcomes of the record's search patterns in slot order, as far as the passes they take
  // part in have been made: the matcher looks for the others itself. Valid until the next call.
  SearchOutcomes outcomes(AnchorList list, std::size_t index);

  // Positions, sorted, of the records of `list` whose first pattern is a search pattern found so
  // far in this file: what the candidate index tries besides its keyed formats. Valid until the
  // next call.
  std::span<const std::uint32_t> firstPatternHits(AnchorList list);

 private:
  const SearchIndex* index_ = nullptr;
  std::uint8_t made_ = 0;
  SearchFinds finds_;
  std::array<std::uint8_t, kMaxPatterns> outcomes_{};
  std::vector<std::uint32_t> hits_;
};

}  // namespace zeph
