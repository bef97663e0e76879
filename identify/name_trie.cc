/*
 * Builds the trie's flat tables from the names. Each name is first reversed and upper-cased the
 * way the trie will read texts, then the names are sorted. A queue of ranges is then worked
 * breadth first, each range becoming a node whose edges are appended together to edgeBytes_ and
 * edgeTargets_.
 */
#include "identify/name_trie.h"

#include <algorithm>
#include <string>

namespace zeph {

namespace {

std::uint8_t byteAt(std::string_view name, std::size_t at) {
  return static_cast<std::uint8_t>(name[at]);
}

}  // namespace

// Breadth first over the sorted names: the names under one node are a range of them, split by
// their next byte into the node's children, so each node's edges are laid out together.
NameTrie::NameTrie(std::vector<Name> names, Direction direction, Case letters)
    : direction_(direction), letters_(letters) {
  // The altered copies live here while the views in names point at them, and reserving first means
  // no emplace_back moves one.
  std::vector<std::string> kept;
  if (direction == Direction::backward || letters == Case::ascii) {
    kept.reserve(names.size());
    for (Name& name : names) {
      std::string& bytes = kept.emplace_back(name.bytes);
      if (direction == Direction::backward) std::reverse(bytes.begin(), bytes.end());
      if (letters == Case::ascii) {
        for (char& c : bytes) c = static_cast<char>(upper(static_cast<std::uint8_t>(c)));
      }
      name.bytes = bytes;
    }
  }
  // Stable, so among names with the same bytes the first one given comes first, and its number is
  // the one kept.
  std::stable_sort(names.begin(), names.end(),
                   [](const Name& left, const Name& right) { return left.bytes < right.bytes; });
  struct Pending {
    std::uint32_t node;
    std::size_t from;
    std::size_t to;
    std::size_t depth;
  };
  std::vector<Pending> pending{{0, 0, names.size(), 0}};
  for (std::size_t next = 0; next < pending.size(); ++next) {
    auto [node, from, to, depth] = pending[next];
    if (from < to && names[from].bytes.size() == depth) nodes_[node].number = names[from].number;
    while (from < to && names[from].bytes.size() == depth) ++from;
    nodes_[node].firstEdge = static_cast<std::uint32_t>(edgeBytes_.size());
    // For names "AB", "AC", "B" at depth 0, this gives edge 'A' over the first two names and edge
    // 'B' over the third, in byte order.
    while (from < to) {
      std::uint8_t byte = byteAt(names[from].bytes, depth);
      std::size_t end = from;
      while (end < to && byteAt(names[end].bytes, depth) == byte) ++end;
      auto added = static_cast<std::uint32_t>(nodes_.size());
      nodes_.emplace_back();
      edgeBytes_.push_back(byte);
      edgeTargets_.push_back(added);
      pending.push_back({added, from, end, depth + 1});
      from = end;
    }
    nodes_[node].edgeCount = static_cast<std::uint16_t>(edgeBytes_.size() - nodes_[node].firstEdge);
  }
}

}  // namespace zeph
