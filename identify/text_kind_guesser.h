#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zeph {

// Names the kind of a text (a language or a data or markup format) from its bytes when no sure
// signal does, as a label that shipped formats tie themselves to ("python", "json", ...). Says
// nothing below its confidence threshold, so that prose stays plain text. Implementations are
// read-only after loading and shared by threads.
class TextKindGuesser {
 public:
  TextKindGuesser() = default;
  TextKindGuesser(const TextKindGuesser&) = default;
  TextKindGuesser& operator=(const TextKindGuesser&) = default;
  virtual ~TextKindGuesser() = default;

  // `text` is what identification read of a file already classified as text; the label, if any,
  // stays valid as long as the guesser does.
  virtual std::optional<std::string_view> guess(std::span<const std::uint8_t> text) const = 0;
};

}  // namespace zeph
