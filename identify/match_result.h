#pragma once

namespace zeph {

// How the patterns of one format compare with a file.
enum class MatchResult : int {
  noMatch = 0,    // a mandatory pattern differs
  fullMatch = 1,  // every pattern matches
  doubtful = 2,   // every mandatory pattern matches, an optional one differs
};

}  // namespace zeph
