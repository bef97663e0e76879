#include "platform/directory.h"

#include "platform/text.h"

namespace zeph::platform {

namespace {

// Both the name and the mask are walked character by character (a UTF-8 sequence, or one byte
// that is not valid UTF-8), so "?" takes a whole character and "*" never stops inside one.
bool sameCharacter(std::string_view name, std::size_t n, std::size_t nameLength,
                   std::string_view mask, std::size_t m, std::size_t maskLength) {
  return nameLength == maskLength && name.substr(n, nameLength) == mask.substr(m, maskLength);
}

// Classic greedy match with one backtrack point: on a mismatch the last "*" takes one more
// character. Linear in practice and never exponential, whatever the mask.
bool matchesWildcards(std::string_view name, std::string_view mask) {
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t starMask = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    std::size_t nameLength = characterAt(name, n).length;
    std::size_t maskLength = m < mask.size() ? characterAt(mask, m).length : 0;
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || sameCharacter(name, n, nameLength, mask, m, maskLength))) {
      m += maskLength;
      n += nameLength;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      starName += characterAt(name, starName).length;
      n = starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
  // The mask of every recursive scan and of every sub-directory listing.
  if (mask == "*") return true;
  if (matchesWildcards(name, mask)) return true;
  return mask.ends_with(".*") && matchesWildcards(name, mask.substr(0, mask.size() - 2));
}

}  // namespace zeph::platform
