#include "identify/run_automaton.h"

#include <utility>

namespace zeph {

namespace {

// Pairs looked at while no run is under way are this many apart at most: runs of four bytes or
// more let the pass look at every third pair only.
constexpr std::size_t kLongestStep = 3;
constexpr std::size_t kPairValues = 65536;

std::uint16_t pairOf(const std::uint8_t* bytes) {
  std::uint16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

// The trie as it is built, before it is laid out flat: each node's children in a list of
// siblings, so that a node costs a few words however many children it has.
struct RunAutomaton::TrieNode {
  std::uint32_t firstChild = 0;  // 0: none (the root is no one's child)
  std::uint32_t nextSibling = 0;
  std::uint16_t depth = 0;
  std::uint8_t byte = 0;
};

// Runs are added in sorted order, so the child a run may share is the one added last, which
// heads the list: no list is walked.
std::uint32_t RunAutomaton::addChild(std::vector<TrieNode>& trie, std::uint32_t node,
                                     std::uint8_t byte) {
  std::uint32_t last = trie[node].firstChild;
  if (last != 0 && trie[last].byte == byte) return last;
  auto child = static_cast<std::uint32_t>(trie.size());
  TrieNode added;
  added.nextSibling = last;
  added.depth = static_cast<std::uint16_t>(trie[node].depth + 1);
  added.byte = byte;
  trie[node].firstChild = child;
  trie.push_back(added);
  return child;
}

RunAutomaton::RunAutomaton(std::span<const Run> runs) {
  if (runs.empty()) return;
  std::vector<TrieNode> trie(1);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;  // (node, owner) of each run
  std::size_t shortest = SIZE_MAX;
  std::vector<const Run*> sorted;
  sorted.reserve(runs.size());
  for (const Run& run : runs) sorted.push_back(&run);
  std::sort(sorted.begin(), sorted.end(), [](const Run* left, const Run* right) {
    return std::lexicographical_compare(left->bytes.begin(), left->bytes.end(),
                                        right->bytes.begin(), right->bytes.end());
  });
  for (const Run* sortedRun : sorted) {
    const Run& run = *sortedRun;
    std::uint32_t node = 0;
    for (std::uint8_t byte : run.bytes) node = addChild(trie, node, byte);
    ends.emplace_back(node, run.owner);
    shortest = std::min(shortest, run.bytes.size());
    setBit(firstBytes_, run.bytes[0]);
  }
  step_ = std::min(kLongestStep, shortest - 1);
  if (step_ != 0) {
    firstPairs_.assign(kPairValues / 64, 0);
    for (const Run& run : runs) {
      for (std::size_t pair = 0; pair < step_; ++pair) {
        setBit(firstPairs_, pairOf(run.bytes.data() + pair));
      }
    }
  }
  noteFewFirstBytes();
  layOut(trie, ends);
  link();
}

void RunAutomaton::noteFewFirstBytes() {
  std::size_t count = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (!testBit(firstBytes_, byte)) continue;
    if (count == kFewFirstBytes) return;
    fewFirst_[count++] = static_cast<std::uint8_t>(byte);
  }
  fewFirstCount_ = count;
}

// Breadth first, so that each node's fallback, which is shallower, is linked before the node is;
// each node's edges sorted by byte.
void RunAutomaton::layOut(const std::vector<TrieNode>& trie,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>>& ends) {
  std::vector<std::uint32_t> order{0};
  std::vector<std::uint32_t> place(trie.size(), 0);
  nodes_.resize(trie.size() + 1);
  std::vector<std::pair<std::uint8_t, std::uint32_t>> children;
  for (std::size_t index = 0; index < order.size(); ++index) {
    const TrieNode& built = trie[order[index]];
    children.clear();
    for (std::uint32_t child = built.firstChild; child != 0; child = trie[child].nextSibling) {
      children.emplace_back(trie[child].byte, child);
    }
    std::sort(children.begin(), children.end());
    Node& node = nodes_[index];
    node.firstEdge = static_cast<std::uint32_t>(edgeBytes_.size());
    node.edgeCount = static_cast<std::uint16_t>(children.size());
    node.depth = built.depth;
    for (const auto& [byte, child] : children) {
      place[child] = static_cast<std::uint32_t>(order.size());
      order.push_back(child);
      edgeBytes_.push_back(byte);
      edgeTargets_.push_back(place[child]);
      if (index == 0) root_[byte] = place[child];
    }
  }
  for (auto& end : ends) end.first = place[end.first];
  std::sort(ends.begin(), ends.end());
  std::size_t next = 0;
  for (std::size_t index = 0; index < nodes_.size(); ++index) {
    nodes_[index].firstOwner = static_cast<std::uint32_t>(next);
    while (next < ends.size() && ends[next].first == index) owners_.push_back(ends[next++].second);
  }
}

// Each node's fallback and output, from those of its parent's fallback.
void RunAutomaton::link() {
  std::size_t count = nodes_.size() - 1;
  for (std::uint32_t parent = 0; parent < count; ++parent) {
    const Node& from = nodes_[parent];
    for (std::uint32_t edge = from.firstEdge; edge < from.firstEdge + from.edgeCount; ++edge) {
      std::uint32_t node = edgeTargets_[edge];
      std::uint32_t fallback = parent == 0 ? 0 : next(from.fallback, edgeBytes_[edge]);
      nodes_[node].fallback = fallback;
      nodes_[node].output = hasOwners(fallback) ? fallback : nodes_[fallback].output;
    }
  }
}

}  // namespace zeph
