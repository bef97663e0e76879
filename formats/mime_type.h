#pragma once

#include <cstddef>
#include <string_view>

namespace zeph {

// Longest MIME type a format may carry: a type and a subtype of up to 127 characters each and
// the slash between them, so that the datafile stores its length in one byte.
inline constexpr std::size_t kMaxMimeTypeLength = 255;

// Whether `text` is a MIME type without parameters, "type/subtype", each part 1 to 127 of the
// characters a registered name may use (a letter or digit first, then letters, digits and
// ! # $ & - ^ _ . +), in lower case: the one form records carry, so outputs compare as text.
bool isCanonicalMimeType(std::string_view text);

}  // namespace zeph
