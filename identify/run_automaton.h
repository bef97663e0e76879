#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "identify/bit_table.h"

namespace zeph {

// Finds every occurrence of a set of byte strings (runs) in one pass over the bytes, whatever
// the runs share: a trie of the runs with, for each node, where to go on when the next byte
// leaves it (the longest suffix of the bytes read that is still the start of some run). Each
// byte is looked at a bounded number of times on average, so a pass costs time in proportion to
// the bytes and the occurrences, not to the number of runs. Where no run is under way, positions
// that start none of them are stepped over with a table of their first bytes or pairs.
// Built once, then only read.
class RunAutomaton {
 public:
  struct Run {
    std::span<const std::uint8_t> bytes;  // at least one byte
    std::uint32_t owner = 0;              // handed back with each occurrence
  };

  RunAutomaton() = default;
  explicit RunAutomaton(std::span<const Run> runs);

  bool empty() const { return nodes_.empty(); }

  // Calls found(owner, start) for each run, and each owner of it, that lies wholly within
  // positions `from` to `to` (exclusive) of `bytes`; `start` is where the run begins.
  template <typename Found>
  void scan(const std::uint8_t* bytes, std::size_t from, std::size_t to, Found&& found) const {
    if (empty()) return;
    std::uint32_t state = 0;
    for (std::size_t at = from; at < to; ++at) {
      // With many runs nearly every byte begins one, so the pass seldom comes back to the root:
      // one byte under way is dropped too, unless a run may begin at it.
      if (std::size_t depth = nodes_[state].depth; depth <= 1) {
        std::size_t resume = nextStart(bytes, at - depth, to);
        if (resume >= to) return;
        if (depth == 0 || resume != at - 1) state = 0, at = resume;
      }
      state = next(state, bytes[at]);
      std::uint32_t hit = hasOwners(state) ? state : nodes_[state].output;
      for (; hit != 0; hit = nodes_[hit].output) {
        std::size_t start = at + 1 - nodes_[hit].depth;
        for (std::uint32_t owner = nodes_[hit].firstOwner; owner < nodes_[hit + 1].firstOwner;
             ++owner) {
          found(owners_[owner], start);
        }
      }
    }
  }

 private:
  struct Node {
    std::uint32_t firstEdge = 0;
    std::uint32_t fallback = 0;  // the node of the longest proper suffix that starts a run
    // The nearest node down the fallbacks that ends a run; 0 when none does.
    std::uint32_t output = 0;
    // Where the node's owners begin in owners_; the next node's value is where they end.
    std::uint32_t firstOwner = 0;
    std::uint16_t edgeCount = 0;
    std::uint16_t depth = 0;
  };

  bool hasOwners(std::uint32_t node) const {
    return nodes_[node].firstOwner != nodes_[node + 1].firstOwner;
  }

  std::uint32_t child(std::uint32_t node, std::uint8_t byte) const {
    const Node& at = nodes_[node];
    const std::uint8_t* first = edgeBytes_.data() + at.firstEdge;
    const std::uint8_t* last = first + at.edgeCount;
    const std::uint8_t* edge = std::lower_bound(first, last, byte);
    if (edge == last || *edge != byte) return 0;
    return edgeTargets_[static_cast<std::size_t>(edge - edgeBytes_.data())];
  }

  std::uint32_t next(std::uint32_t node, std::uint8_t byte) const {
    for (;;) {
      if (node == 0) return root_[byte];
      if (std::uint32_t to = child(node, byte); to != 0) return to;
      node = nodes_[node].fallback;
    }
  }

  // The first position from `at` on where a run may begin, or `to`.
  std::size_t nextStart(const std::uint8_t* bytes, std::size_t at, std::size_t to) const {
    if (fewFirstCount_ != 0) return nextFewFirst(bytes, at, to);
    if (step_ == 0) {
      while (at < to && !testBit(firstBytes_, bytes[at])) ++at;
      return at;
    }
    for (std::size_t pair = at; pair + 1 < to; pair += step_) {
      std::uint16_t value;
      std::memcpy(&value, bytes + pair, sizeof value);
      // Some run's pair number 0 to step - 1 lies here: it began at most step - 1 before.
      if (testBit(firstPairs_, value)) return pair + 1 < at + step_ ? at : pair + 1 - step_;
    }
    return to;
  }

  // Where runs begin with only a few byte values, the C library finds the next of them many
  // times faster than the tables are looked up byte by byte or pair by pair. Each value is looked
  // for no further than the nearest found so far, so a pass reads each byte once per value.
  std::size_t nextFewFirst(const std::uint8_t* bytes, std::size_t at, std::size_t to) const {
    std::size_t nearest = to;
    for (std::size_t index = 0; index < fewFirstCount_ && at < nearest; ++index) {
      const void* found = std::memchr(bytes + at, fewFirst_[index], nearest - at);
      if (found != nullptr)
        nearest = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
    }
    return nearest;
  }

  struct TrieNode;
  static std::uint32_t addChild(std::vector<TrieNode>& trie, std::uint32_t node, std::uint8_t byte);
  void layOut(const std::vector<TrieNode>& trie,
              std::vector<std::pair<std::uint32_t, std::uint32_t>>& ends);
  void link();
  void noteFewFirstBytes();

  std::vector<Node> nodes_;  // breadth first, the root first; one more, ending the owners
  std::vector<std::uint8_t> edgeBytes_;  // each node's edges, sorted by byte
  std::vector<std::uint32_t> edgeTargets_;
  std::vector<std::uint32_t> owners_;
  std::array<std::uint32_t, 256> root_{};
  // Every step-th pair is looked at while no run is under way: each run of more than `step`
  // bytes files its first `step` pairs, so one of them falls on a pair looked at. 0 when some run
  // has one byte: then each first byte is looked at.
  std::size_t step_ = 0;
  std::array<std::uint64_t, 4> firstBytes_{};
  // The byte values runs begin with, when there are no more than kFewFirstBytes of them; else
  // the count is 0 and the tables above step over the bytes.
  static constexpr std::size_t kFewFirstBytes = 3;
  std::array<std::uint8_t, kFewFirstBytes> fewFirst_{};
  std::size_t fewFirstCount_ = 0;
  std::vector<std::uint64_t> firstPairs_;
};

}  // namespace zeph
