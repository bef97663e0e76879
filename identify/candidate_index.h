#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/format_detail.h"
#include "identify/pattern_bytes.h"
#include "identify/requirement_index.h"
#include "identify/search_index.h"
#include "identify/text_kind_stage.h"

namespace zeph {

namespace testing {
struct CandidateIndexProbe;
}  // namespace testing

// How the index reaches a format through its first pattern.
enum class FirstPatternRoute {
  keyed,        // a plain body at a fixed offset: looked up by its leading bytes
  alwaysTried,  // nothing to look up (an empty body, a record without patterns, a leading
                // wildcard): tried for every file
  searchFed,    // a search window: tried when the catalogue's search pass found the pattern
  neverTried,   // a text kind without patterns: only the text-kind stage names it
};

// Which route a format's first pattern takes. The one place that learns new kinds of pattern.
FirstPatternRoute firstPatternRoute(const FormatRecord& format);

// Positions (in the formats of one list) of the formats a search pass found the first pattern of;
// sorted, each once.
using SearchHits = std::span<const std::uint32_t>;

// The formats of one list, filed by their first pattern: its offset and the leading bytes (up to
// kKeyBytes) of each alternative. A format can only match, even in part, when its first pattern
// does, so the formats whose key is absent from a file need not be tried. Built once, then only
// read, so threads may share it.
class CandidateIndex {
 public:
  static constexpr std::size_t kKeyBytes = 4;

  explicit CandidateIndex(const FormatList& formats);

  // The positions, in declaration order and each once, of every format of the list whose first
  // pattern may match the bytes `bytes` hands out, in two steps, so that a search pass is made
  // only for a file whose keyed candidates before the first search-fed format all failed. First
  // `out` is replaced with the keyed formats whose key is there and the ones always tried...
  void keyedCandidates(PatternBytes& bytes, std::vector<std::uint32_t>& out) const;
  // ...then the search-fed formats among `hits`, merged into `out` in declaration order. The
  // entries of `out` before `from` are left alone: they lie before every search-fed format.
  void addSearchHits(SearchHits hits, std::vector<std::uint32_t>& out, std::size_t from) const;
  // The position of the first search-fed format, or UINT32_MAX when there is none: a candidate
  // before it is found without a search pass.
  std::uint32_t firstSearchFed() const {
    return searchFed_.empty() ? UINT32_MAX : searchFed_.front();
  }

  // Whether the format at `position` cannot match, even in part, a file whose first bytes are
  // `held`: a later pattern it needs lies among them, and its leading bytes differ. Formats that
  // share their first pattern (every ZIP-based format begins with "PK" 03 04) mostly differ in
  // such a pattern, so most candidates of a shared key are turned away without a full match.
  bool ruledOut(std::size_t position, std::span<const std::uint8_t> held) const {
    const Gate& gate = gates_[position];
    auto at = static_cast<std::size_t>(gate.offset);
    if (gate.length == 0 || at > held.size() || gate.length > held.size() - at) return false;
    return std::memcmp(held.data() + at, gate.bytes.data(), gate.length) != 0;
  }

  // Whether the format at `position` takes a file only when nothing but text bytes comes before
  // its first pattern's place in a window from the start (its "search = after-text").
  bool searchesAfterText(std::size_t position) const { return afterText_[position]; }

  std::span<const std::uint32_t> alwaysTried() const { return alwaysTried_; }
  // The formats a search pass must look for; they are never candidates otherwise.
  std::span<const std::uint32_t> searchFed() const { return searchFed_; }

 private:
  // The leading bytes of a later mandatory pattern; none when `length` is 0.
  struct Gate {
    std::int32_t offset = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, kKeyBytes> bytes{};
  };
  static Gate gateOf(const FormatRecord& format);

  struct Entry {
    std::uint8_t keyLength = 0;
    std::uint32_t key = 0;
    std::uint32_t position = 0;
    auto operator<=>(const Entry&) const = default;
  };
  struct KeySlot {
    std::uint32_t key = 0;
    std::uint8_t keyLength = 0;  // 0: the slot is free
    std::uint32_t first = 0;     // the key's entries, in `entries`
    std::uint32_t count = 0;
  };
  // Every keyed format whose first pattern sits at one offset. Most files differ from all of its
  // keys in the first byte or two, which a bit or two answer before any key is searched.
  struct KeyGroup {
    std::int32_t offset = 0;
    std::array<std::uint64_t, 4> firstBytes{};   // a bit for each byte some key starts with
    std::array<std::uint64_t, 4> oneByteKeys{};  // a bit for each key of one byte
    bool fewFirstBytes = false;  // so few that most files are turned away by the first byte
    std::vector<std::uint64_t> firstPairs;  // a bit for each hashed two bytes a key of 2 or more
                                            // starts with; only in groups with many keys
    std::uint8_t pairShift = 0;             // turns a hashed pair into a bit of firstPairs
    std::uint8_t keyLengths = 0;            // a bit for each key length present (1 to 4)
    std::vector<Entry> entries;             // sorted by key length, key, then position
    // Each distinct key and where its entries lie, by hashed key: a file's key is found with a
    // probe or two, however crowded the group.
    std::vector<KeySlot> keySlots;
    std::uint8_t slotShift = 0;
  };

  static void addPairFilter(KeyGroup& group);
  static void addKeySlots(KeyGroup& group);
  static std::size_t slotOf(const KeyGroup& group, std::uint8_t keyLength, std::uint32_t key);
  static bool mayHoldLongerKey(const KeyGroup& group, std::span<const std::uint8_t> lead);
  static void addKeyCandidates(const KeyGroup& group, std::uint8_t keyLength, std::uint32_t key,
                               std::vector<std::uint32_t>& out);

  // Where the group of each offset sits in `groups_`, while the index is built.
  using GroupPlaces = std::map<std::int32_t, std::size_t>;

  void addKeyed(const FormatRecord& format, std::uint32_t position, GroupPlaces& places);
  void addGroupCandidates(const KeyGroup& group, PatternBytes& bytes,
                          std::vector<std::uint32_t>& out) const;

  std::vector<KeyGroup> groups_;
  std::vector<std::uint32_t> alwaysTried_;
  std::vector<std::uint32_t> searchFed_;
  std::vector<Gate> gates_;      // one for each format of the list
  std::vector<bool> afterText_;  // one for each format of the list

  // Lets tests look at how the formats were filed.
  friend struct testing::CandidateIndexProbe;
};

// The three lists of a catalogue, each indexed, its search patterns and its container
// requirements. Holds a reference: the catalogue must outlive it and stay unchanged. Built once,
// then only read, so threads share it.
class CatalogueIndex {
 public:
  explicit CatalogueIndex(const FormatCatalogue& catalogue);

  const FormatCatalogue& catalogue() const { return catalogue_; }
  const CandidateIndex& list(AnchorList which) const;
  const SearchIndex& search() const { return search_; }
  const RequirementIndex& requirements() const { return requirements_; }
  const TextKindFormats& textKinds() const { return textKinds_; }
  const FormatDetailPlans& details() const { return details_; }

 private:
  const FormatCatalogue& catalogue_;
  // Indexed by the list (listIndex).
  std::array<CandidateIndex, kAnchorListCount> lists_;
  SearchIndex search_;
  RequirementIndex requirements_;
  TextKindFormats textKinds_;
  FormatDetailPlans details_;
};

}  // namespace zeph
