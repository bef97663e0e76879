#pragma once

#include <string>
#include <vector>

namespace zeph {

// One fact a result states beside its format, such as ("machine", "x86_64") or ("width", "640").
// Keys are short lower-case words joined by underscores; values are text as shown to the user,
// and a truth value is "true" or "false". A result's detail is an ordered list of them, in the
// order they are shown.
struct DetailField {
  std::string key;
  std::string value;

  friend bool operator==(const DetailField&, const DetailField&) = default;
};

using Detail = std::vector<DetailField>;

}  // namespace zeph
