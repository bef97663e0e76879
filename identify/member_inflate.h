#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zeph {

// The first `limit` bytes (fewer when the stream ends sooner) that the raw deflate stream in
// `compressed` inflates to; nothing when the stream is damaged before giving any byte.
std::optional<std::string> inflatePrefix(std::span<const std::uint8_t> compressed,
                                         std::size_t limit);

}  // namespace zeph
