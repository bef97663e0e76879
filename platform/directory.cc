#include "platform/directory.h"

namespace zeph::platform {

namespace {

// Classic greedy match with one backtrack point: on a mismatch the last "*" takes one more
// byte. Linear in practice and never exponential, whatever the mask.
bool matchesWildcards(std::string_view name, std::string_view mask) {
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t starMask = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
  if (matchesWildcards(name, mask)) return true;
  return mask.ends_with(".*") && matchesWildcards(name, mask.substr(0, mask.size() - 2));
}

}  // namespace zeph::platform
