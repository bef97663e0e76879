#pragma once

#include <cstdint>
#include <span>

namespace zeph {

// How a text reads as JSON.
enum class JsonShape : std::uint8_t {
  none,   // not JSON, or a lone scalar, which says nothing of the text
  json,   // one object or array, nothing but whitespace after it
  lines,  // JSON Lines: two or more lines, each one object or array
};

// Decides the shape by a strict parse. `whole` says whether `text` is the whole file: when it is
// not, a value cut off at the end of the bytes is accepted as far as it goes, and the cut line of
// JSON Lines is left out.
JsonShape jsonShape(std::span<const std::uint8_t> text, bool whole);

}  // namespace zeph
