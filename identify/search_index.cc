/*
 * Indexes the catalogue's search patterns so that one pass over a file's head or tail finds every
 * pattern at once. A nested builder walks the three anchor lists. Patterns that agree on pass,
 * window and body become one entry. Each record gets its slots and side bits, and the longest
 * compared run of each alternative goes into one of four automata, by pass and end. At scan time
 * an automaton reports where a run occurs, and tryRun compares the whole alternative there. Found
 * entries are marked in the caller's SearchFinds, and scan checks that mark first, so each entry
 * is added at most once per file.
 */
#include "identify/search_index.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_map>

#include "identify/pattern_matcher.h"

namespace zeph {

namespace {

// Numbers pass and end 0 to 3 in the same order as sideBit's bits, so sides_[sideIndex(p, e)] and
// sideBit(p, e) name the same pass; later over tail gives 3.
std::size_t sideIndex(SearchPass pass, SearchEnd end) {
  return static_cast<std::size_t>(pass) * 2 + static_cast<std::size_t>(end);
}

// The longest run of compared bytes of one alternative (the first of the longest): the longer
// the run, the fewer alternatives share it and the seldomer it occurs by chance. Length 0 when
// the alternative compares nothing.
std::pair<std::size_t, std::size_t> longestRun(const PatternBody& body, std::size_t alternative) {
  std::size_t bestAt = 0;
  std::size_t bestLength = 0;
  std::size_t run = 0;
  for (std::size_t at = 0; at < body.length(); ++at) {
    run = body.compares(alternative, at) ? run + 1 : 0;
    // For compared flags 1,1,0,1,1,1 the run reaches 2 at 1, resets at 2, then reaches 3 at 5,
    // giving start 5+1-3 = 3 and length 3; the strict comparison keeps the first of equally long
    // runs.
    if (run > bestLength) bestLength = run, bestAt = at + 1 - run;
  }
  return {bestAt, bestLength};
}

// Everything that decides where a pattern is found: two patterns with the same key are one.
std::string entryKey(const PatternRecord& pattern, SearchPass pass) {
  const PatternBody& body = pattern.body;
  std::string key;
  auto add = [&key](const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  // Each field is appended as its raw bytes, and the pass comes first, so one pattern used both as
  // a first and as a later pattern yields two entries.
  add(pass);
  add(pattern.offset);
  add(pattern.windowSpan);
  add(body.length());
  add(body.alternativeCount());
  add(body.masked());
  key.append(reinterpret_cast<const char*>(body.bytes().data()), body.bytes().size());
  key.append(reinterpret_cast<const char*>(body.mask().data()), body.mask().size());
  return key;
}

// Stops at the first searched pattern in any of the three lists.
bool anyWindow(const FormatCatalogue& catalogue) {
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      for (const PatternRecord& pattern : record->patterns) {
        if (pattern.searched()) return true;
      }
    }
  }
  return false;
}

}  // namespace

// Gathers entries, slots and runs record by record, then builds the automata.
class SearchIndex::Builder {
 public:
  Builder(SearchIndex& index, const FormatCatalogue& catalogue) : index_(index) {
    // One entry per window at most: the table is never grown on the way.
    std::size_t windows = 0;
    for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
      for (const auto& record : catalogue.list(list)) {
        // Adding the bool counts one per searched pattern, which bounds the distinct entries since
        // duplicates collapse.
        for (const PatternRecord& pattern : record->patterns) windows += pattern.searched();
      }
    }
    entries_.reserve(windows);
  }

  // Only searched patterns get slots, so a slot's number is not its pattern's number in the
  // record; only slot 0 is a leading pattern, and only it is entered in led_. A non-negative
  // offset counts from the head, a negative one back from the end.
  void addList(AnchorList list, const FormatList& records) {
    ListSlots& slots = index_.lists_[static_cast<std::size_t>(list)];
    for (std::size_t position = 0; position < records.size(); ++position) {
      // Each record's first slot; records with 2, 0 and 1 slots give starts 0, 2, 2, then 3 from
      // the closing push below.
      slots.starts.push_back(static_cast<std::uint32_t>(slots.slots.size()));
      slots.sides.push_back(0);
      const FormatRecord& record = *records[position];
      std::span<const PatternRecord> patterns = record.patternsInUse();
      for (std::size_t slot = 0; slot < patterns.size(); ++slot) {
        const PatternRecord& pattern = patterns[slot];
        if (!pattern.searched()) continue;
        SearchPass pass = slot == 0 ? SearchPass::leading : SearchPass::later;
        SearchEnd end = pattern.offset >= 0 ? SearchEnd::head : SearchEnd::tail;
        std::uint32_t entry = intern(pattern, pass, end);
        slots.slots.push_back({entry, sideBit(pass, end)});
        slots.sides.back() |= sideBit(pass, end);
        if (slot == 0) led_.emplace_back(entry, list, static_cast<std::uint32_t>(position));
      }
    }
    slots.starts.push_back(static_cast<std::uint32_t>(slots.slots.size()));
  }

  // Sorting groups each entry's records, then by list and position. ledStarts_ first counts per
  // entry at entry+1, and the running sum turns counts into begins, so entry e's records lie from
  // ledStarts_[e] up to ledStarts_[e+1]: counts 2, 0, 1 become 0, 2, 2, 3.
  void finish() {
    std::sort(led_.begin(), led_.end());
    index_.ledStarts_.assign(index_.entries_.size() + 1, 0);
    for (const auto& [entry, list, position] : led_) {
      ++index_.ledStarts_[entry + 1];
      index_.led_.push_back({list, position});
    }
    for (std::size_t entry = 1; entry < index_.ledStarts_.size(); ++entry) {
      index_.ledStarts_[entry] += index_.ledStarts_[entry - 1];
    }
    for (std::size_t side = 0; side < runs_.size(); ++side) {
      // Automata are built only after every run is collected; a side with no runs gets one from an
      // empty list.
      index_.sides_[side].automaton = RunAutomaton(runs_[side]);
    }
  }

 private:
  // A new key takes the next entry number and keeps a pointer to this pattern; a repeated key
  // returns the first pattern's number and adds no runs again. Head reach grows to windowEnd plus
  // body length, so a window ending at 100 with an 8-byte body reaches 108.
  std::uint32_t intern(const PatternRecord& pattern, SearchPass pass, SearchEnd end) {
    auto [known, added] = entries_.try_emplace(entryKey(pattern, pass),
                                               static_cast<std::uint32_t>(index_.entries_.size()));
    if (!added) return known->second;
    index_.entries_.push_back(&pattern);
    if (end == SearchEnd::head) {
      std::size_t& reach = index_.headReach_[static_cast<std::size_t>(pass)];
      reach =
          std::max(reach, static_cast<std::size_t>(pattern.windowEnd() + pattern.body.length()));
    }
    // A body the matcher would never accept is never looked for; it stays "not found".
    if (!pattern.body.empty() && pattern.body.length() != 0) {
      addRuns(pattern, known->second, sideIndex(pass, end));
    }
    return known->second;
  }

  // Every alternative files its longest run under a new owner number, so a hit leads back to
  // entry, alternative and run offset. An alternative with no compared byte makes the entry
  // runless; the back() check only drops a repeat of the entry just added.
  void addRuns(const PatternRecord& pattern, std::uint32_t entry, std::size_t sideAt) {
    Side& side = index_.sides_[sideAt];
    const PatternBody& body = pattern.body;
    for (std::size_t alternative = 0; alternative < body.alternativeCount(); ++alternative) {
      auto [at, length] = longestRun(body, alternative);
      if (length == 0) {
        if (side.runless.empty() || side.runless.back() != entry) {
          side.runless.push_back(entry);
        }
        continue;
      }
      auto owner = static_cast<std::uint32_t>(side.owners.size());
      side.owners.push_back(
          {entry, static_cast<std::uint16_t>(alternative), static_cast<std::uint16_t>(at)});
      runs_[sideAt].push_back({body.alternative(alternative).subspan(at, length), owner});
      // Runs can start no earlier than offset+at and end no later than windowEnd+at+length: offset
      // 4, windowEnd 20, at 2 and length 3 give 6 to 25. The first run sets both bounds rather
      // than comparing with the zero defaults.
      std::int64_t lowest = std::int64_t{pattern.offset} + static_cast<std::int64_t>(at);
      std::int64_t highest = pattern.windowEnd() + static_cast<std::int64_t>(at + length);
      bool first = runs_[sideAt].size() == 1;
      side.lowest = first ? lowest : std::min(side.lowest, lowest);
      side.highest = first ? highest : std::max(side.highest, highest);
    }
  }

  SearchIndex& index_;
  std::unordered_map<std::string, std::uint32_t> entries_;
  std::array<std::vector<RunAutomaton::Run>, 4> runs_;
  std::vector<std::tuple<std::uint32_t, AnchorList, std::uint32_t>> led_;
};

SearchIndex::SearchIndex(const FormatCatalogue& catalogue) {
  // Every index builds one: a catalogue without windows pays for nothing more.
  if (!anyWindow(catalogue)) return;
  Builder builder(*this, catalogue);
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    builder.addList(list, catalogue.list(list));
  }
  builder.finish();
}

// An unknown record, or an index built without windows, takes part in no pass.
std::uint8_t SearchIndex::sidesOf(AnchorList list, std::size_t index) const {
  const ListSlots& slots = lists_[static_cast<std::size_t>(list)];
  return index < slots.sides.size() ? slots.sides[index] : 0;
}

std::span<const SearchIndex::Slot> SearchIndex::slotsOf(AnchorList list, std::size_t index) const {
  const ListSlots& slots = lists_[static_cast<std::size_t>(list)];
  // starts holds one more value than there are records, so this also covers an empty list.
  if (index + 1 >= slots.starts.size()) return {};
  return std::span(slots.slots)
      .subspan(slots.starts[index], slots.starts[index + 1] - slots.starts[index]);
}

void SearchIndex::addLedRecords(std::uint32_t entry, AnchorList list,
                                std::vector<std::uint32_t>& out) const {
  // The range is sorted by list then position, so the positions added for one list are ascending.
  for (std::uint32_t led = ledStarts_[entry]; led < ledStarts_[entry + 1]; ++led) {
    if (led_[led].list == list) out.push_back(led_[led].position);
  }
}

void SearchIndex::scan(SearchPass pass, SearchEnd end, std::span<const std::uint8_t> bytes,
                       SearchFinds& finds) const {
  const Side& side = sides_[sideIndex(pass, end)];
  // A runless entry compares nothing, so it is found as soon as startRange gives a range for this
  // many bytes.
  for (std::uint32_t entry : side.runless) {
    if (finds.found[entry] == 0 && startRange(*entries_[entry], bytes.size())) {
      finds.found[entry] = 1;
      finds.list.push_back(entry);
    }
  }
  if (side.automaton.empty()) return;
  // End-anchored positions count back from the end, which is where the tail ends.
  std::int64_t base = end == SearchEnd::tail ? static_cast<std::int64_t>(bytes.size()) : 0;
  auto held = static_cast<std::int64_t>(bytes.size());
  // Clamps the runs' bounds to the bytes held: for a 1000-byte tail with bounds -50 and -10 the
  // automaton looks from 950 to 990.
  auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(side.lowest + base, 0, held));
  auto to = static_cast<std::size_t>(std::clamp<std::int64_t>(side.highest + base, 0, held));
  side.automaton.scan(bytes.data(), from, to, [&](std::uint32_t owner, std::size_t runStart) {
    tryRun(side.owners[owner], bytes, runStart, finds);
  });
}

void SearchIndex::tryRun(const RunOwner& run, std::span<const std::uint8_t> bytes,
                         std::size_t runStart, SearchFinds& finds) const {
  // A run found before its offset within the alternative would put the alternative's start before
  // the first byte.
  if (finds.found[run.entry] != 0 || runStart < run.at) return;
  // Run offset 3 found at 10 puts the alternative at 7, which must lie in the entry's start range,
  // both ends included.
  std::size_t start = runStart - run.at;
  const PatternRecord& pattern = *entries_[run.entry];
  auto range = startRange(pattern, bytes.size());
  if (!range || start < range->first || start > range->second) return;
  if (alternativeMatchesAt(pattern.body, run.alternative, bytes.data() + start)) {
    finds.found[run.entry] = 1;
    finds.list.push_back(run.entry);
  }
}

}  // namespace zeph
