#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "identify/candidate_index.h"

namespace zeph::testing {

// What tests look at in a candidate index besides what identification asks of it.
struct CandidateIndexProbe {
  // Replaces `out` with every candidate of the list for the bytes at hand, in declaration order
  // and each once: the keyed and always-tried formats and the search-fed ones among `hits`.
  static void candidates(const CandidateIndex& index, PatternBytes& bytes, SearchHits hits,
                         std::vector<std::uint32_t>& out) {
    index.keyedCandidates(bytes, out);
    index.addSearchHits(hits, out, 0);
  }
  // How many offsets the keyed formats are filed under.
  static std::size_t keyGroupCount(const CandidateIndex& index) { return index.groups_.size(); }
};

}  // namespace zeph::testing
