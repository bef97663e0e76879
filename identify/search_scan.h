#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/pattern_matcher.h"

namespace zeph {

// Looks for the first pattern of every format that begins with a search pattern, all in one pass
// over the head bytes their windows cover and one over the tail bytes, instead of one pass per
// format. Each alternative is found through an anchor, its rarest pair of compared bytes (or
// rarest byte; or, when anchors begin with many byte values, a run of up to four compared bytes
// so that the scan may step over positions), and only where an anchor occurs is the alternative
// compared in full. What it finds feeds the candidate index, so a format whose first pattern is
// a search pattern that did not occur costs no more than one whose fixed first pattern did not
// match; the later search patterns of the few formats tried are looked for by the matcher.
//
// Built from one catalogue, whose records must outlive it; holds the outcomes of the file being
// identified, so each identifier has its own.
class SearchScan {
 public:
  explicit SearchScan(const FormatCatalogue& catalogue);

  // True when no format begins with a search pattern: nothing to scan.
  bool empty() const { return patterns_.empty(); }
  // How many head bytes the start-anchored windows can reach: what scanHead needs to be given.
  std::size_t headReach() const { return headReach_; }

  // Forgets the previous file and looks for the start-anchored first patterns in `head`.
  void scanHead(std::span<const std::uint8_t> head);
  // Looks for the end-anchored first patterns in `tail`.
  void scanTail(std::span<const std::uint8_t> tail);

  // The outcome of the first pattern of record `index` of `list` when it is a search pattern (one
  // flag), else nothing: the matcher looks for the record's other search patterns itself.
  SearchOutcomes outcomes(AnchorList list, std::size_t index) const;

  // Positions, sorted, of the records of `list` whose first pattern is a search pattern found so
  // far in this file: what the candidate index tries besides its keyed formats. Valid until the
  // next call.
  std::span<const std::uint32_t> firstPatternHits(AnchorList list);

 private:
  struct Anchor {
    std::uint32_t pattern = 0;      // index into patterns_
    std::uint16_t alternative = 0;  // which alternative of its body
    std::uint16_t at = 0;           // where the anchor bytes lie within the alternative
    std::uint16_t shift = 0;        // which pair of the anchor bytes this entry files: 0, the first
    // One more compared byte of the alternative and where it lies in it, kept here so that an
    // anchor found by chance is turned away without a look at its pattern.
    std::uint16_t checkAt = 0;
    std::uint8_t checkByte = 0;
  };
  // The anchors of the search patterns of one end of the file.
  struct Side {
    std::array<std::vector<Anchor>, 256> byteAnchors;
    std::vector<std::uint64_t> pairBits;                        // one bit per two-byte anchor value
    std::vector<std::pair<std::uint16_t, Anchor>> pairAnchors;  // grouped by bucket
    // Where the pair anchors of each bucket of hashed values begin in pairAnchors, and where the
    // last ends: a found pair is looked up in one short bucket.
    std::vector<std::uint32_t> bucketStarts;
    unsigned bucketShift = 16;
    // Each byte some anchor begins with, and where its anchors can lie (counted like `lowest`).
    struct Lead {
      std::uint8_t byte = 0;
      std::int64_t lowest = 0;
      std::int64_t highest = 0;
    };
    std::vector<Lead> leads;
    bool anyByteAnchor = false;
    // Whether every `step`-th pair is looked up (anchors of step + 1 bytes file each of their
    // pairs) rather than each leading byte found apart.
    bool stepped = false;
    std::size_t step = 1;
    // The alternatives (pattern, alternative) to file anchors for, until the side is built.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> unfiled;
    // Where anchors can lie, as positions counted like the patterns' offsets.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    bool any = false;
  };

  void addPattern(const PatternRecord& pattern);
  void fileAnchors(Side& side);
  void fileRarestPair(Side& side, std::uint32_t pattern, std::uint16_t alternative);
  void fileRun(Side& side, std::uint32_t pattern, std::uint16_t alternative);
  void filePair(Side& side, std::uint16_t value, Anchor anchor);
  // `anchor` with its check byte chosen outside the `width` bytes filed at `filedAt`.
  Anchor checked(Anchor anchor, std::size_t filedAt, std::size_t width) const;
  void fileByte(Side& side, std::uint8_t byte, Anchor anchor);
  static void bucketPairs(Side& side);
  // Widens the side's range to where the anchor, `length` bytes, can lie; returns that range.
  std::pair<std::int64_t, std::int64_t> addAnchor(Side& side, const PatternRecord& pattern,
                                                  Anchor anchor, std::size_t length);
  void scan(const Side& side, std::span<const std::uint8_t> bytes, std::int64_t base);
  void scanLeadsApart(const Side& side, std::span<const std::uint8_t> bytes, std::int64_t base);
  void scanEveryPair(const Side& side, std::span<const std::uint8_t> bytes, std::size_t from,
                     std::size_t to);
  void tryByteAnchors(const Side& side, std::span<const std::uint8_t> bytes, std::size_t position);
  void tryPairAnchors(const Side& side, std::span<const std::uint8_t> bytes, std::size_t position);
  // The same for a pair already known to be filed: `value` is the pair at `position`.
  void tryFiledPair(const Side& side, std::span<const std::uint8_t> bytes, std::size_t position,
                    std::uint16_t value);
  void tryAnchor(const Anchor& anchor, std::span<const std::uint8_t> bytes, std::size_t position);

  // Which record a search pattern is the first pattern of, if any.
  struct Leader {
    bool leads = false;
    AnchorList list = AnchorList::start;
    std::uint32_t position = 0;
  };

  std::vector<const PatternRecord*> patterns_;
  std::vector<Leader> leaders_;  // parallel to patterns_
  std::vector<std::uint8_t> found_;
  std::vector<std::uint32_t> foundList_;  // the patterns found in this file, so far
  std::vector<std::uint32_t> hits_;
  // Per list, the index in patterns_ of each record's scanned first pattern; one entry more
  // than the list has records, so consecutive entries bound what each record has (none or one).
  std::array<std::vector<std::uint32_t>, 3> firstPattern_;
  Side head_;
  Side tail_;
  std::size_t headReach_ = 0;
};

}  // namespace zeph
