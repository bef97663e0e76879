#include "identify/search_scan.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "identify/bit_table.h"

namespace zeph {

namespace {

constexpr std::size_t kPairValues = 65536;
// With this few distinct bytes that anchors begin with, the C library's vectorised byte search,
// once per byte, passes over the window far faster than a look at every byte does.
constexpr std::size_t kMostLeadsSearchedApart = 8;
// Otherwise, anchors of up to this many bytes plus one let the scan look at every this-many-th
// pair only.
constexpr std::size_t kLongestStep = 3;

// How often a byte turns up in files at large, roughly: zeros and blanks fill padding and text,
// lower-case letters and digits most text. An anchor of rare bytes is compared in full seldom.
int commonness(std::uint8_t byte) {
  if (byte == 0x00) return 64;
  if (byte == 0xFF || byte == ' ' || byte == '\n') return 32;
  if (byte >= 'a' && byte <= 'z') return 16;
  if (byte >= '0' && byte <= '9') return 8;
  if (byte >= 0x20 && byte < 0x7F) return 4;
  return 2;
}

// The rarest compared pair of one alternative, at its first byte; or, when no two compared bytes
// stand side by side, its rarest compared byte with `pair` false. Every alternative has at least
// one compared byte.
std::pair<std::uint16_t, bool> chooseAnchor(const PatternBody& body, std::size_t alternative) {
  std::span<const std::uint8_t> bytes = body.alternative(alternative);
  int bestScore = std::numeric_limits<int>::max();
  std::size_t best = 0;
  bool pair = false;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    if (!body.compares(alternative, at) || !body.compares(alternative, at + 1)) continue;
    int score = commonness(bytes[at]) * commonness(bytes[at + 1]);
    if (score < bestScore) bestScore = score, best = at, pair = true;
  }
  if (pair) return {static_cast<std::uint16_t>(best), true};
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (!body.compares(alternative, at)) continue;
    int score = commonness(bytes[at]) * 64;
    if (score < bestScore) bestScore = score, best = at;
  }
  return {static_cast<std::uint16_t>(best), false};
}

// The longest run of compared bytes in one alternative.
std::size_t longestComparedRun(const PatternBody& body, std::size_t alternative) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t at = 0; at < body.length(); ++at) {
    run = body.compares(alternative, at) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Where the rarest run of `length` compared bytes of one alternative starts; one must exist.
std::uint16_t chooseRun(const PatternBody& body, std::size_t alternative, std::size_t length) {
  std::span<const std::uint8_t> bytes = body.alternative(alternative);
  int bestScore = std::numeric_limits<int>::max();
  std::size_t best = 0;
  for (std::size_t at = 0; at + length <= bytes.size(); ++at) {
    int score = 0;
    for (std::size_t index = at; index < at + length && score != -1; ++index) {
      score = body.compares(alternative, index) ? score + commonness(bytes[index]) : -1;
    }
    if (score >= 0 && score < bestScore) bestScore = score, best = at;
  }
  return static_cast<std::uint16_t>(best);
}

// Two bytes as one value, as the machine loads them: the same order when the anchors are filed
// and when the file is scanned.
std::uint16_t pairValue(const std::uint8_t* bytes) {
  std::uint16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Spreads pair values over the buckets.
std::uint32_t pairBucket(std::uint16_t value, unsigned shift) {
  return spreadPair(value) >> shift;
}

bool anyFirstPatternSearched(const FormatCatalogue& catalogue) {
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      if (record->patternCount != 0 && record->patterns[0].searched()) return true;
    }
  }
  return false;
}

}  // namespace

SearchScan::SearchScan(const FormatCatalogue& catalogue) {
  // Every identifier builds one: a catalogue without windows pays for nothing more.
  if (!anyFirstPatternSearched(catalogue)) return;
  head_.pairBits.assign(kPairValues / 64, 0);
  tail_.pairBits.assign(kPairValues / 64, 0);
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    std::vector<std::uint32_t>& first = firstPattern_[static_cast<std::size_t>(list)];
    const FormatList& records = catalogue.list(list);
    for (std::size_t position = 0; position < records.size(); ++position) {
      const FormatRecord& record = *records[position];
      first.push_back(static_cast<std::uint32_t>(patterns_.size()));
      // Later search patterns matter only to a format whose first pattern matched: the matcher
      // looks for them itself, for the few formats that get that far.
      if (record.patternCount == 0 || !record.patterns[0].searched()) continue;
      addPattern(record.patterns[0]);
      leaders_.back() = {true, list, static_cast<std::uint32_t>(position)};
    }
    first.push_back(static_cast<std::uint32_t>(patterns_.size()));
  }
  fileAnchors(head_);
  fileAnchors(tail_);
  found_.assign(patterns_.size(), 0);
}

void SearchScan::addPattern(const PatternRecord& pattern) {
  auto index = static_cast<std::uint32_t>(patterns_.size());
  patterns_.push_back(&pattern);
  leaders_.emplace_back();
  if (pattern.offset >= 0) {
    auto reach = static_cast<std::size_t>(pattern.windowEnd() + pattern.body.length());
    headReach_ = std::max(headReach_, reach);
  }
  const PatternBody& body = pattern.body;
  // A body the matcher would never accept is never looked for; it stays "not found".
  if (body.empty() || body.length() == 0) return;
  Side& side = pattern.offset >= 0 ? head_ : tail_;
  for (std::size_t alternative = 0; alternative < body.alternativeCount(); ++alternative) {
    side.unfiled.emplace_back(index, static_cast<std::uint16_t>(alternative));
  }
}

// First each alternative's rarest pair: when few distinct bytes begin them, each byte is found
// apart. Otherwise every alternative is filed again by a longer run, as long as the shortest
// alternative allows, so that the scan may step over positions.
void SearchScan::fileAnchors(Side& side) {
  for (auto [pattern, alternative] : side.unfiled) fileRarestPair(side, pattern, alternative);
  if (side.leads.size() > kMostLeadsSearchedApart) {
    side.stepped = true;
    side.step = kLongestStep;
    for (auto [pattern, alternative] : side.unfiled) {
      std::size_t run = longestComparedRun(patterns_[pattern]->body, alternative);
      if (run >= 2) side.step = std::min(side.step, run - 1);
    }
    if (side.step > 1) {
      Side refiled;
      refiled.pairBits.assign(kPairValues / 64, 0);
      refiled.stepped = true;
      refiled.step = side.step;
      for (auto [pattern, alternative] : side.unfiled) fileRun(refiled, pattern, alternative);
      side = std::move(refiled);
    }
  }
  bucketPairs(side);
  side.unfiled = {};
}

// About one anchor per bucket, and no fewer than 64 buckets.
void SearchScan::bucketPairs(Side& side) {
  unsigned bits = 6;
  while (bits < 16 && (std::size_t{1} << bits) < side.pairAnchors.size()) ++bits;
  side.bucketShift = 16 - bits;
  auto bucket = [&side](const auto& entry) { return pairBucket(entry.first, side.bucketShift); };
  std::stable_sort(side.pairAnchors.begin(), side.pairAnchors.end(),
                   [&](const auto& a, const auto& b) { return bucket(a) < bucket(b); });
  side.bucketStarts.assign((std::size_t{1} << bits) + 1, 0);
  for (const auto& entry : side.pairAnchors) ++side.bucketStarts[bucket(entry) + 1];
  for (std::size_t index = 1; index < side.bucketStarts.size(); ++index) {
    side.bucketStarts[index] += side.bucketStarts[index - 1];
  }
}

void SearchScan::fileRarestPair(Side& side, std::uint32_t pattern, std::uint16_t alternative) {
  const PatternBody& body = patterns_[pattern]->body;
  auto [at, pair] = chooseAnchor(body, alternative);
  Anchor anchor{pattern, alternative, at};
  const std::uint8_t* bytes = body.alternative(alternative).data() + at;
  if (pair) {
    filePair(side, pairValue(bytes), anchor);
  } else {
    fileByte(side, bytes[0], anchor);
  }
  auto [lowest, highest] = addAnchor(side, *patterns_[pattern], anchor, 2);
  // Each byte is looked for only where its own anchors can lie, not in the whole side's range.
  auto lead =
      std::find_if(side.leads.begin(), side.leads.end(),
                   [byte = bytes[0]](const Side::Lead& known) { return known.byte == byte; });
  if (lead == side.leads.end()) {
    side.leads.push_back({bytes[0], lowest, highest});
  } else {
    lead->lowest = std::min(lead->lowest, lowest);
    lead->highest = std::max(lead->highest, highest);
  }
}

// Files each of the first `step` pairs of the rarest run of step + 1 compared bytes: wherever the
// run lies, one of its pairs starts at a position the scan looks at.
void SearchScan::fileRun(Side& side, std::uint32_t pattern, std::uint16_t alternative) {
  const PatternBody& body = patterns_[pattern]->body;
  if (longestComparedRun(body, alternative) < 2) {
    fileRarestPair(side, pattern, alternative);
    return;
  }
  std::uint16_t at = chooseRun(body, alternative, side.step + 1);
  const std::uint8_t* bytes = body.alternative(alternative).data() + at;
  for (std::size_t shift = 0; shift < side.step; ++shift) {
    filePair(side, pairValue(bytes + shift),
             Anchor{pattern, alternative, at, static_cast<std::uint16_t>(shift)});
  }
  addAnchor(side, *patterns_[pattern], Anchor{pattern, alternative, at}, side.step + 1);
}

SearchScan::Anchor SearchScan::checked(Anchor anchor, std::size_t filedAt,
                                       std::size_t width) const {
  const PatternBody& body = patterns_[anchor.pattern]->body;
  std::span<const std::uint8_t> bytes = body.alternative(anchor.alternative);
  // The filed bytes themselves when no other is compared: they match wherever they are found.
  anchor.checkAt = static_cast<std::uint16_t>(filedAt);
  anchor.checkByte = bytes[filedAt];
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if ((at < filedAt || at >= filedAt + width) && body.compares(anchor.alternative, at)) {
      anchor.checkAt = static_cast<std::uint16_t>(at);
      anchor.checkByte = bytes[at];
      break;
    }
  }
  return anchor;
}

void SearchScan::filePair(Side& side, std::uint16_t value, Anchor anchor) {
  setBit(side.pairBits, value);
  side.pairAnchors.emplace_back(value, checked(anchor, anchor.at + anchor.shift, 2));
}

void SearchScan::fileByte(Side& side, std::uint8_t byte, Anchor anchor) {
  side.byteAnchors[byte].push_back(checked(anchor, anchor.at, 1));
  side.anyByteAnchor = true;
}

std::pair<std::int64_t, std::int64_t> SearchScan::addAnchor(Side& side,
                                                            const PatternRecord& pattern,
                                                            Anchor anchor, std::size_t length) {
  std::int64_t lowest = std::int64_t{pattern.offset} + anchor.at;
  std::int64_t highest = pattern.windowEnd() + anchor.at + static_cast<std::int64_t>(length);
  side.lowest = side.any ? std::min(side.lowest, lowest) : lowest;
  side.highest = side.any ? std::max(side.highest, highest) : highest;
  side.any = true;
  return {lowest, highest};
}

void SearchScan::scanHead(std::span<const std::uint8_t> head) {
  for (std::uint32_t pattern : foundList_) found_[pattern] = 0;
  foundList_.clear();
  if (head_.any) scan(head_, head, 0);
}

void SearchScan::scanTail(std::span<const std::uint8_t> tail) {
  // End-anchored positions count back from the end, which is where the tail ends.
  if (tail_.any) scan(tail_, tail, static_cast<std::int64_t>(tail.size()));
}

void SearchScan::scan(const Side& side, std::span<const std::uint8_t> bytes, std::int64_t base) {
  auto held = static_cast<std::int64_t>(bytes.size());
  auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(side.lowest + base, 0, held));
  auto to = static_cast<std::size_t>(std::clamp<std::int64_t>(side.highest + base, 0, held));
  if (from >= to) return;
  if (side.stepped) {
    scanEveryPair(side, bytes, from, to);
  } else {
    scanLeadsApart(side, bytes, base);
  }
}

// Each byte is found apart; the order anchors are tried in does not change what is found.
void SearchScan::scanLeadsApart(const Side& side, std::span<const std::uint8_t> bytes,
                                std::int64_t base) {
  auto held = static_cast<std::int64_t>(bytes.size());
  for (const Side::Lead& lead : side.leads) {
    auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(lead.lowest + base, 0, held));
    auto to = static_cast<std::size_t>(std::clamp<std::int64_t>(lead.highest + base, 0, held));
    const std::uint8_t* at = bytes.data() + from;
    const std::uint8_t* end = bytes.data() + to;
    while (at < end) {
      at = static_cast<const std::uint8_t*>(
          std::memchr(at, lead.byte, static_cast<std::size_t>(end - at)));
      if (at == nullptr) break;
      auto position = static_cast<std::size_t>(at - bytes.data());
      tryByteAnchors(side, bytes, position);
      if (position + 1 < to) tryPairAnchors(side, bytes, position);
      ++at;
    }
  }
}

// With anchors beginning with most byte values, a look at the pair at every step-th position is
// the cheapest filter; anchors of a single byte are rare and looked for in a loop of their own.
void SearchScan::scanEveryPair(const Side& side, std::span<const std::uint8_t> bytes,
                               std::size_t from, std::size_t to) {
  const std::uint8_t* data = bytes.data();
  for (std::size_t position = from; position + 1 < to; position += side.step) {
    std::uint16_t value = pairValue(data + position);
    if (testBit(side.pairBits, value)) tryFiledPair(side, bytes, position, value);
  }
  if (!side.anyByteAnchor) return;
  for (std::size_t position = from; position < to; ++position) {
    tryByteAnchors(side, bytes, position);
  }
}

void SearchScan::tryByteAnchors(const Side& side, std::span<const std::uint8_t> bytes,
                                std::size_t position) {
  for (const Anchor& anchor : side.byteAnchors[bytes[position]]) {
    tryAnchor(anchor, bytes, position);
  }
}

void SearchScan::tryPairAnchors(const Side& side, std::span<const std::uint8_t> bytes,
                                std::size_t position) {
  std::uint16_t value = pairValue(bytes.data() + position);
  if (testBit(side.pairBits, value)) tryFiledPair(side, bytes, position, value);
}

void SearchScan::tryFiledPair(const Side& side, std::span<const std::uint8_t> bytes,
                              std::size_t position, std::uint16_t value) {
  std::uint32_t bucket = pairBucket(value, side.bucketShift);
  for (std::uint32_t entry = side.bucketStarts[bucket]; entry < side.bucketStarts[bucket + 1];
       ++entry) {
    const auto& [filed, anchor] = side.pairAnchors[entry];
    if (filed == value && position >= anchor.shift) {
      tryAnchor(anchor, bytes, position - anchor.shift);
    }
  }
}

void SearchScan::tryAnchor(const Anchor& anchor, std::span<const std::uint8_t> bytes,
                           std::size_t position) {
  if (found_[anchor.pattern] != 0 || position < anchor.at) return;
  std::size_t start = position - anchor.at;
  // Most anchors found are there by chance: one more byte settles nearly all of those before the
  // pattern is looked at, its window worked out and the alternative compared in full.
  std::size_t check = start + anchor.checkAt;
  if (check >= bytes.size() || bytes[check] != anchor.checkByte) return;
  const PatternRecord& pattern = *patterns_[anchor.pattern];
  auto range = startRange(pattern, bytes.size());
  if (!range || start < range->first || start > range->second) return;
  if (alternativeMatchesAt(pattern.body, anchor.alternative, bytes.data() + start)) {
    found_[anchor.pattern] = 1;
    foundList_.push_back(anchor.pattern);
  }
}

SearchOutcomes SearchScan::outcomes(AnchorList list, std::size_t index) const {
  const std::vector<std::uint32_t>& first = firstPattern_[static_cast<std::size_t>(list)];
  if (index + 1 >= first.size()) return {};
  return SearchOutcomes(found_).subspan(first[index], first[index + 1] - first[index]);
}

std::span<const std::uint32_t> SearchScan::firstPatternHits(AnchorList list) {
  hits_.clear();
  for (std::uint32_t pattern : foundList_) {
    const Leader& leader = leaders_[pattern];
    if (leader.leads && leader.list == list) hits_.push_back(leader.position);
  }
  std::sort(hits_.begin(), hits_.end());
  return hits_;
}

}  // namespace zeph
