#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/run_automaton.h"

namespace zeph {

// The two sets of search patterns, each looked for in passes of its own: the first patterns of
// the formats (what the candidate index is fed, once a list reaches a format that begins with a
// window), and the later ones (needed only when a format whose first pattern matched is tried).
enum class SearchPass : std::uint8_t { leading, later };
// Which bytes a pass covers: the head (start-anchored windows) or the tail (end-anchored ones).
enum class SearchEnd : std::uint8_t { head, tail };

// One bit for a pass over one end, as SearchIndex::sidesOf and the scan's record of passes made
// hold them.
constexpr std::uint8_t sideBit(SearchPass pass, SearchEnd end) {
  return static_cast<std::uint8_t>(
      1u << (static_cast<unsigned>(pass) * 2 + static_cast<unsigned>(end)));
}

// What the passes over one file found, one flag per entry of the index; kept by each identifier.
struct SearchFinds {
  std::vector<std::uint8_t> found;
  std::vector<std::uint32_t> list;  // the entries found, in the order found
};

// The search patterns of one catalogue, each pattern that several formats share (same window,
// same bytes) held once as an entry, and for each pass and end an automaton over one run of
// compared bytes of each alternative: a pass over a window costs time in proportion to its bytes
// and to the runs found, not to the number of formats. Only where a run occurs is its
// alternative compared in full, until its entry is found. Alternatives that share their longest
// run and differ only past a wildcard are still each compared where that run occurs: the one
// cost that grows with the formats, and only for windows written that way.
//
// Built once beside the candidate index from a catalogue that must outlive it; then only read,
// so threads share it.
class SearchIndex {
 public:
  explicit SearchIndex(const FormatCatalogue& catalogue);

  bool empty() const { return entries_.empty(); }
  std::size_t entryCount() const { return entries_.size(); }
  // How many head bytes the pass's start-anchored windows can reach.
  std::size_t headReach(SearchPass pass) const {
    return headReach_[static_cast<std::size_t>(pass)];
  }

  // The passes (sideBit) the search patterns of record `index` of `list` take part in.
  std::uint8_t sidesOf(AnchorList list, std::size_t index) const;
  // The entries of the record's search patterns, in slot order, and the pass and end of each.
  struct Slot {
    std::uint32_t entry = 0;
    std::uint8_t side = 0;  // its sideBit
  };
  std::span<const Slot> slotsOf(AnchorList list, std::size_t index) const;
  // The records (their position in `list`) whose first pattern is entry `entry`.
  void addLedRecords(std::uint32_t entry, AnchorList list, std::vector<std::uint32_t>& out) const;

  // Looks for the pass's patterns of one end in `bytes` (the head, or the tail whose last byte
  // is the file's last), adding what it finds to `finds`. Entries already found are not looked
  // at again.
  void scan(SearchPass pass, SearchEnd end, std::span<const std::uint8_t> bytes,
            SearchFinds& finds) const;

 private:
  // One alternative whose run the automaton files: where the run starts within it.
  struct RunOwner {
    std::uint32_t entry = 0;
    std::uint16_t alternative = 0;
    std::uint16_t at = 0;
  };
  struct Side {
    RunAutomaton automaton;
    std::vector<RunOwner> owners;  // indexed by the automaton's owner numbers
    // Entries with an alternative that compares no byte: found wherever the window fits.
    std::vector<std::uint32_t> runless;
    // Where runs can lie, as positions counted like the patterns' offsets.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
  };
  // Per list, where each record's slots begin in slots_; one entry more than there are records.
  struct ListSlots {
    std::vector<std::uint32_t> starts;
    std::vector<Slot> slots;
    std::vector<std::uint8_t> sides;
  };
  struct Led {
    AnchorList list = AnchorList::start;
    std::uint32_t position = 0;
  };
  class Builder;

  void tryRun(const RunOwner& run, std::span<const std::uint8_t> bytes, std::size_t runStart,
              SearchFinds& finds) const;

  std::vector<const PatternRecord*> entries_;
  std::array<ListSlots, 3> lists_;
  // The records each entry is the first pattern of: those of entry e lie from ledStarts_[e].
  std::vector<std::uint32_t> ledStarts_;
  std::vector<Led> led_;
  std::array<Side, 4> sides_;  // by pass, then end
  std::array<std::size_t, 2> headReach_{};
};

}  // namespace zeph
