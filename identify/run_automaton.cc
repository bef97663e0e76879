#include "identify/run_automaton.h"

#include <utility>

namespace zeph {

namespace {

// Pairs looked at while no run is under way are this many apart at most: runs of four bytes or
// more let the pass look at every third pair only.
constexpr std::size_t kLongestStep = 3;
constexpr std::size_t kPairValues = 65536;

// The trie as it is built, before it is laid out flat.
struct TrieNode {
  std::vector<std::pair<std::uint8_t, std::uint32_t>> edges;
  std::vector<std::uint32_t> owners;
  std::uint16_t depth = 0;
};

std::uint32_t addChild(std::vector<TrieNode>& trie, std::uint32_t node, std::uint8_t byte) {
  for (const auto& [edge, to] : trie[node].edges) {
    if (edge == byte) return to;
  }
  auto to = static_cast<std::uint32_t>(trie.size());
  auto depth = static_cast<std::uint16_t>(trie[node].depth + 1);
  trie[node].edges.emplace_back(byte, to);
  trie.emplace_back().depth = depth;
  return to;
}

std::uint16_t pairOf(const std::uint8_t* bytes) {
  std::uint16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

RunAutomaton::RunAutomaton(std::span<const Run> runs) {
  if (runs.empty()) return;
  std::vector<TrieNode> trie(1);
  std::size_t shortest = SIZE_MAX;
  for (const Run& run : runs) {
    std::uint32_t node = 0;
    for (std::uint8_t byte : run.bytes) node = addChild(trie, node, byte);
    trie[node].owners.push_back(run.owner);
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
  // Laid out breadth first, so that each node's fallback, which is shallower, is linked before
  // the node is.
  std::vector<std::uint32_t> order{0};
  std::vector<std::uint32_t> place(trie.size(), 0);
  for (std::size_t index = 0; index < order.size(); ++index) {
    std::vector<std::pair<std::uint8_t, std::uint32_t>>& edges = trie[order[index]].edges;
    std::sort(edges.begin(), edges.end());
    for (const auto& edge : edges) {
      place[edge.second] = static_cast<std::uint32_t>(order.size());
      order.push_back(edge.second);
    }
  }
  nodes_.resize(trie.size() + 1);
  for (std::size_t index = 0; index < order.size(); ++index) {
    TrieNode& built = trie[order[index]];
    Node& node = nodes_[index];
    node.firstEdge = static_cast<std::uint32_t>(edgeBytes_.size());
    node.edgeCount = static_cast<std::uint16_t>(built.edges.size());
    node.depth = built.depth;
    node.firstOwner = static_cast<std::uint32_t>(owners_.size());
    for (const auto& [byte, to] : built.edges) {
      edgeBytes_.push_back(byte);
      edgeTargets_.push_back(place[to]);
      if (index == 0) root_[byte] = place[to];
    }
    owners_.insert(owners_.end(), built.owners.begin(), built.owners.end());
    built = {};
  }
  nodes_.back().firstOwner = static_cast<std::uint32_t>(owners_.size());
  link();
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
