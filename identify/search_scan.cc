/*
 * Holds one identifier's search state for one file over a shared SearchIndex. start must come
 * first, since it sets the index every other call reads. make runs one pass and notes it in made_,
 * and outcomes and firstPatternHits read what the passes found.
 */
#include "identify/search_scan.h"

#include <algorithm>

namespace zeph {

void SearchScan::start(const SearchIndex& index) {
  index_ = &index;
  // Clears only the flags the last file set, not the whole vector.
  for (std::uint32_t entry : finds_.list) finds_.found[entry] = 0;
  finds_.list.clear();
  // Every flag is clear now, whichever index set them.
  if (finds_.found.size() < index.entryCount()) finds_.found.resize(index.entryCount(), 0);
  made_ = 0;
}

void SearchScan::make(SearchPass pass, SearchEnd end, std::span<const std::uint8_t> bytes) {
  made_ |= sideBit(pass, end);
  index_->scan(pass, end, bytes, finds_);
}

SearchOutcomes SearchScan::outcomes(AnchorList list, std::size_t index) {
  std::size_t count = 0;
  for (const SearchIndex::Slot& slot : index_->slotsOf(list, index)) {
    // Stops at the first slot whose pass is not made, so the outcomes are a prefix in slot order.
    if ((made_ & slot.side) == 0 || count == outcomes_.size()) break;
    outcomes_[count++] = finds_.found[slot.entry];
  }
  return SearchOutcomes(outcomes_).first(count);
}

std::span<const std::uint32_t> SearchScan::firstPatternHits(AnchorList list) {
  hits_.clear();
  for (std::uint32_t entry : finds_.list) index_->addLedRecords(entry, list, hits_);
  std::sort(hits_.begin(), hits_.end());
  return hits_;
}

}  // namespace zeph
