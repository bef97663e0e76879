/*
 * Checks for the canonical MIME form by splitting at the first slash; each side needs 1 to 127
 * characters, a lower-case letter or digit first, then those or the listed punctuation.
 */
#include "formats/mime_type.h"

#include <algorithm>

namespace zeph {

namespace {

// Each half of a type is a restricted name: at most 127 characters.
constexpr std::size_t kMaxNameLength = 127;

bool isNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isNameCharacter(char c) {
  return isNameStart(c) || std::string_view("!#$&-^_.+").find(c) != std::string_view::npos;
}

bool isRestrictedName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && isNameStart(name.front()) &&
         std::all_of(name.begin(), name.end(), isNameCharacter);
}

}  // namespace

bool isCanonicalMimeType(std::string_view text) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  // A second slash lands in the subtype, where isNameCharacter refuses it, so "a/b/c" fails.
  return isRestrictedName(text.substr(0, slash)) && isRestrictedName(text.substr(slash + 1));
}

}  // namespace zeph
