#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zeph {

// A set of names, each with a number, that one text is looked up in with one walk over its
// bytes: every name of the set that the text begins with (or, walked backward, ends with) is met
// on the way, so a lookup costs the length of the longest name at most, however many names
// there are. Built once, then only read.
class NameTrie {
 public:
  struct Name {
    std::string_view bytes;  // read backward when the trie is
    std::uint32_t number = 0;
  };
  enum class Direction : std::uint8_t { forward, backward };
  // Whether a text's ASCII letters must be in the case of a name's or may be in either.
  enum class Case : std::uint8_t { exact, ascii };

  NameTrie() = default;
  // Names that are the same bytes (in either case, for a trie of Case::ascii) keep the first
  // number given.
  NameTrie(std::vector<Name> names, Direction direction, Case letters = Case::exact);

  // Calls met(number, length) for each name that `text` begins with (ends with, for a backward
  // trie), shortest first.
  template <typename Met>
  void namesIn(std::string_view text, Met&& met) const {
    std::uint32_t node = 0;
    for (std::size_t length = 0;; ++length) {
      if (nodes_[node].number != kNone) met(nodes_[node].number, length);
      if (length == text.size()) return;
      auto byte = static_cast<std::uint8_t>(
          direction_ == Direction::forward ? text[length] : text[text.size() - 1 - length]);
      node = child(node, letters_ == Case::ascii ? upper(byte) : byte);
      if (node == 0) return;
    }
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static std::uint8_t upper(std::uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
  }
  struct Node {
    std::uint32_t firstEdge = 0;
    std::uint32_t number = kNone;
    std::uint16_t edgeCount = 0;
  };

  // The node one byte further on, or 0 (the root, which is no one's child) when no name goes on.
  std::uint32_t child(std::uint32_t node, std::uint8_t byte) const {
    const Node& at = nodes_[node];
    const std::uint8_t* first = edgeBytes_.data() + at.firstEdge;
    const std::uint8_t* last = first + at.edgeCount;
    const std::uint8_t* edge = std::lower_bound(first, last, byte);
    if (edge == last || *edge != byte) return 0;
    return edgeTargets_[static_cast<std::size_t>(edge - edgeBytes_.data())];
  }

  std::vector<Node> nodes_{Node{}};
  std::vector<std::uint8_t> edgeBytes_;  // each node's edges, sorted by byte
  std::vector<std::uint32_t> edgeTargets_;
  Direction direction_ = Direction::forward;
  Case letters_ = Case::exact;
};

}  // namespace zeph
