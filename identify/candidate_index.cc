#include "identify/candidate_index.h"

#include <algorithm>
#include <bit>
#include <map>
#include <utility>

#include "formats/format_property.h"
#include "formats/text_kind_property.h"
#include "identify/bit_table.h"

namespace zeph {

namespace {

// Groups with more keys than this get the two-byte filter: below it, the one-byte filter already
// turns most files away.
constexpr std::size_t kPairFilterMinKeys = 32;
// The two-byte filter has about this many bits per key (few false hits), and no more than one
// per pair of bytes. Small filters stay in the cache: a file meets every group's filter.
constexpr std::size_t kPairBitsPerKey = 16;
constexpr unsigned kPairBits = 16;
// A group whose keys begin with at most this many byte values turns most files away at once.
constexpr std::size_t kFewFirstBytes = 32;

// How many leading bytes every alternative of the body compares: a key may hold no wildcard.
std::size_t leadingComparedBytes(const PatternBody& body) {
  std::size_t length = std::min<std::size_t>(body.length(), CandidateIndex::kKeyBytes);
  for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
    std::size_t compared = 0;
    while (compared < length && body.compares(index, compared)) ++compared;
    length = compared;
  }
  return length;
}

std::uint32_t packKey(std::span<const std::uint8_t> bytes) {
  std::uint32_t key = 0;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    key |= std::uint32_t{bytes[index]} << (8 * index);
  }
  return key;
}

}  // namespace

FirstPatternRoute firstPatternRoute(const FormatRecord& format) {
  if (isTextKindOnly(format)) return FirstPatternRoute::neverTried;
  // Records that can never match stay on the slow road: rare, and no key describes them.
  if (format.patternsInUse().empty()) return FirstPatternRoute::alwaysTried;
  const PatternBody& body = format.patterns[0].body;
  if (body.empty() || body.length() == 0 || body.alternativeCount() == 0) {
    return FirstPatternRoute::alwaysTried;
  }
  // A window has no one offset to file the pattern at: the search pass finds it instead.
  if (format.patterns[0].searched()) return FirstPatternRoute::searchFed;
  // A wildcard says nothing of the byte it stands for, so only the bytes before it make a key.
  if (leadingComparedBytes(body) == 0) return FirstPatternRoute::alwaysTried;
  return FirstPatternRoute::keyed;
}

CandidateIndex::CandidateIndex(const FormatList& formats) {
  GroupPlaces places;
  gates_.reserve(formats.size());
  afterText_.reserve(formats.size());
  for (std::size_t position = 0; position < formats.size(); ++position) {
    const FormatRecord& format = *formats[position];
    gates_.push_back(gateOf(format));
    afterText_.push_back(format.properties.find(kSearchRuleProperty) == kSearchAfterText);
    auto at = static_cast<std::uint32_t>(position);
    switch (firstPatternRoute(format)) {
      case FirstPatternRoute::keyed:
        addKeyed(format, at, places);
        break;
      case FirstPatternRoute::alwaysTried:
        alwaysTried_.push_back(at);
        break;
      case FirstPatternRoute::searchFed:
        searchFed_.push_back(at);
        break;
      case FirstPatternRoute::neverTried:
        break;
    }
  }
  // In offset order, so that a file's bytes are looked at front to back.
  std::sort(groups_.begin(), groups_.end(),
            [](const KeyGroup& left, const KeyGroup& right) { return left.offset < right.offset; });
  for (KeyGroup& group : groups_) {
    std::sort(group.entries.begin(), group.entries.end());
    // Alternatives that share their leading bytes would list the format twice.
    group.entries.erase(std::unique(group.entries.begin(), group.entries.end()),
                        group.entries.end());
    group.entries.shrink_to_fit();
    addKeySlots(group);
    if (group.entries.size() > kPairFilterMinKeys) addPairFilter(group);
    std::size_t firstBytes = 0;
    for (std::uint64_t word : group.firstBytes) firstBytes += std::popcount(word);
    group.fewFirstBytes = firstBytes <= kFewFirstBytes;
  }
}

// The first pattern after the first that every match needs, at a fixed offset from the start,
// with one alternative whose leading bytes are compared: when they differ, the format does not
// match at all, whatever else the file holds.
CandidateIndex::Gate CandidateIndex::gateOf(const FormatRecord& format) {
  std::size_t mandatory = format.mandatoryCount();
  for (std::size_t slot = 1; slot < mandatory; ++slot) {
    const PatternRecord& pattern = format.patterns[slot];
    const PatternBody& body = pattern.body;
    if (pattern.searched() || pattern.offset < 0 || body.empty() || body.alternativeCount() != 1) {
      continue;
    }
    std::size_t length = leadingComparedBytes(body);
    if (length == 0) continue;
    Gate gate{pattern.offset, static_cast<std::uint8_t>(length), {}};
    std::copy_n(body.alternative(0).begin(), length, gate.bytes.begin());
    return gate;
  }
  return {};
}

void CandidateIndex::addKeyed(const FormatRecord& format, std::uint32_t position,
                              GroupPlaces& places) {
  const PatternRecord& first = format.patterns[0];
  auto keyLength = static_cast<std::uint8_t>(leadingComparedBytes(first.body));
  auto [place, added] = places.try_emplace(first.offset, groups_.size());
  if (added) {
    groups_.emplace_back();
    groups_.back().offset = first.offset;
  }
  KeyGroup& group = groups_[place->second];
  group.keyLengths |= static_cast<std::uint8_t>(1u << keyLength);
  for (std::size_t index = 0; index < first.body.alternativeCount(); ++index) {
    std::span<const std::uint8_t> lead = first.body.alternative(index).first(keyLength);
    setBit(group.firstBytes, lead[0]);
    if (keyLength == 1) setBit(group.oneByteKeys, lead[0]);
    group.entries.push_back({keyLength, packKey(lead), position});
  }
}

void CandidateIndex::addGroupCandidates(const KeyGroup& group, PatternBytes& bytes,
                                        std::vector<std::uint32_t>& out) const {
  std::optional<std::span<const std::uint8_t>> lead = bytes.quickBytesAt(group.offset, 2);
  if (!lead) lead = bytes.quickBytesAt(group.offset, 1);
  if (!lead || !testBit(group.firstBytes, (*lead)[0])) return;
  if (testBit(group.oneByteKeys, (*lead)[0])) addKeyCandidates(group, 1, (*lead)[0], out);
  if (!mayHoldLongerKey(group, *lead)) return;
  for (std::uint8_t keyLength = 2; keyLength <= kKeyBytes; ++keyLength) {
    if ((group.keyLengths & (1u << keyLength)) == 0) continue;
    std::optional<std::span<const std::uint8_t>> at = bytes.quickBytesAt(group.offset, keyLength);
    // Longer keys need more bytes than are there.
    if (!at) return;
    addKeyCandidates(group, keyLength, packKey(*at), out);
  }
}

void CandidateIndex::addKeyCandidates(const KeyGroup& group, std::uint8_t keyLength,
                                      std::uint32_t key, std::vector<std::uint32_t>& out) {
  const KeySlot& slot = group.keySlots[slotOf(group, keyLength, key)];
  for (std::uint32_t entry = slot.first; entry < slot.first + slot.count; ++entry) {
    out.push_back(group.entries[entry].position);
  }
}

// The slot holding the key, or the free slot where it would go. The table is never full, so the
// probe ends.
std::size_t CandidateIndex::slotOf(const KeyGroup& group, std::uint8_t keyLength,
                                   std::uint32_t key) {
  std::size_t mask = group.keySlots.size() - 1;
  std::size_t slot = ((key ^ std::uint32_t{keyLength} << 29) * 0x9E3779B1u) >> group.slotShift;
  for (;; slot = (slot + 1) & mask) {
    const KeySlot& at = group.keySlots[slot];
    if (at.keyLength == 0 || (at.key == key && at.keyLength == keyLength)) return slot;
  }
}

// Twice as many slots as keys, at least, so that most keys are found at the first probe.
void CandidateIndex::addKeySlots(KeyGroup& group) {
  unsigned bits = 1;
  while ((std::size_t{1} << bits) < 2 * group.entries.size()) ++bits;
  group.keySlots.assign(std::size_t{1} << bits, KeySlot{});
  group.slotShift = static_cast<std::uint8_t>(32 - bits);
  for (std::size_t index = 0; index < group.entries.size(); ++index) {
    const Entry& entry = group.entries[index];
    KeySlot& slot = group.keySlots[slotOf(group, entry.keyLength, entry.key)];
    // Entries of one key lie together, since they are sorted.
    if (slot.keyLength == 0)
      slot = {entry.key, entry.keyLength, static_cast<std::uint32_t>(index), 0};
    ++slot.count;
  }
}

void CandidateIndex::addPairFilter(KeyGroup& group) {
  unsigned bits = 6;  // one 64-bit word at least
  while (bits < kPairBits && (std::size_t{1} << bits) < group.entries.size() * kPairBitsPerKey) {
    ++bits;
  }
  group.pairShift = static_cast<std::uint8_t>(kPairBits - bits);
  group.firstPairs.assign((std::size_t{1} << bits) / 64, 0);
  for (const Entry& entry : group.entries) {
    if (entry.keyLength >= 2)
      setBit(group.firstPairs, spreadPair(entry.key & 0xFFFFu) >> group.pairShift);
  }
}

// Keys of two bytes or more need the file's second byte; in a crowded group, most pairs of bytes
// start none of them.
bool CandidateIndex::mayHoldLongerKey(const KeyGroup& group, std::span<const std::uint8_t> lead) {
  if (lead.size() < 2 || (group.keyLengths & ~0b11u) == 0) return false;
  if (group.firstPairs.empty()) return true;
  std::uint32_t pair = lead[0] | std::uint32_t{lead[1]} << 8;
  return testBit(group.firstPairs, spreadPair(pair) >> group.pairShift);
}

void CandidateIndex::keyedCandidates(PatternBytes& bytes, std::vector<std::uint32_t>& out) const {
  out.clear();
  std::span<const std::uint8_t> held = bytes.held();
  for (const KeyGroup& group : groups_) {
    if (group.offset >= 0) {
      // In offset order: past the file's end, no later group has a key there either.
      if (!bytes.reaches(group.offset)) break;
      // Most small groups are turned away by the byte at their offset, usually at hand.
      auto at = static_cast<std::size_t>(group.offset);
      if (group.fewFirstBytes && at < held.size() && !testBit(group.firstBytes, held[at])) {
        continue;
      }
    }
    addGroupCandidates(group, bytes, out);
  }
  out.insert(out.end(), alwaysTried_.begin(), alwaysTried_.end());
  // Each key's formats come in order, and most files find the formats of one key only: then the
  // whole list is in order already, and a look at it is cheaper than a sort.
  if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void CandidateIndex::addSearchHits(SearchHits hits, std::vector<std::uint32_t>& out,
                                   std::size_t from) const {
  auto first = out.begin() + static_cast<std::ptrdiff_t>(from);
  for (std::uint32_t hit : hits) {
    if (!std::binary_search(searchFed_.begin(), searchFed_.end(), hit)) continue;
    // Each format takes one route, so a hit is never also a keyed candidate; hits come sorted,
    // so each lands after the one before.
    first = out.insert(std::upper_bound(first, out.end(), hit), hit);
  }
}

CatalogueIndex::CatalogueIndex(const FormatCatalogue& catalogue)
    : catalogue_(catalogue),
      lists_{CandidateIndex(catalogue.list(AnchorList::start)),
             CandidateIndex(catalogue.list(AnchorList::end)),
             CandidateIndex(catalogue.list(AnchorList::last))},
      search_(catalogue),
      requirements_(catalogue),
      textKinds_(catalogue),
      details_(catalogue) {}

const CandidateIndex& CatalogueIndex::list(AnchorList which) const {
  return lists_[listIndex(which)];
}

}  // namespace zeph
