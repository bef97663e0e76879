#include "identify/text_tokens.h"

#include <algorithm>

namespace zeph {

namespace text_tokens {

std::uint32_t tokenFeature(char tag, std::span<const std::uint8_t> bytes) {
  std::uint32_t state = crcStep(0xFFFFFFFFU, static_cast<std::uint8_t>(tag));
  std::size_t at = 0;
  for (; at + 4 <= bytes.size(); at += 4) state = crcFourBytes(state, bytes.data() + at);
  for (; at < bytes.size(); ++at) state = crcStep(state, bytes[at]);
  return state ^ 0xFFFFFFFFU;
}

}  // namespace text_tokens

namespace {

// Every token's feature, as it comes.
struct FeatureList {
  std::vector<std::uint32_t>& out;

  void word(std::uint32_t feature) { out.push_back(feature); }
  void pair(std::uint8_t byte, std::uint8_t follower) {
    std::array<std::uint8_t, 2> bytes{byte, follower};
    out.push_back(text_tokens::tokenFeature('P', bytes));
  }
  void shape(std::uint8_t indent, std::uint8_t first, std::uint8_t last) {
    std::array<std::uint8_t, 3> bytes{indent, first, last};
    out.push_back(text_tokens::tokenFeature('L', bytes));
  }
};

}  // namespace

void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  out.clear();
  FeatureList list{out};
  readTextTokens(text, list);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace zeph
