/*
 * Turns the program's directory and the user's environment into the places zeph reads and writes
 * its files, without touching the file system itself. Environment values pass through
 * absoluteValue and userBaseDirectory to become the cache and configuration directories. The
 * program's directory yields the shared pattern directory, and choosePatternDirectory picks
 * between the two with the caller's fileExists. A DatafileSituation built from those answers
 * decides the save path and the load order, and the cached datafile's name comes from a stable
 * hash of the pattern paths.
 */
#include "library/install_layout.h"

#include <cstdint>

namespace zeph {

namespace {

constexpr std::string_view kSharedFromProgram = "share/zeph/";
constexpr std::string_view kOwnDirectory = "zeph/";

// Adds a slash only when the text does not already end in one: "/a" gives "/a/", and "/a/" stays
// as it is.
std::string withTrailingSlash(std::string_view directory) {
  std::string result(directory);
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

// The XDG rules ignore relative values, which would otherwise depend on the current directory.
std::optional<std::string> absoluteValue(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return withTrailingSlash(*value);
}

// "$XDG_x_HOME/" when usable, else "$HOME/<fallback>".
std::string userBaseDirectory(const std::optional<std::string>& xdgValue,
                              const std::optional<std::string>& home, std::string_view fallback) {
  if (std::optional<std::string> base = absoluteValue(xdgValue)) return *base;
  // Only HOME gets the fallback appended: "/home/u" gives "/home/u/.cache/", while a usable XDG
  // value is the base by itself.
  if (std::optional<std::string> base = absoluteValue(home)) return *base + std::string(fallback);
  return {};
}

// FNV-1a, 64 bits: small, fixed by its definition, so a name made from it never changes with the
// compiler or the standard library the way std::hash may.
std::uint64_t stableHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

// Always 16 lowercase digits, filled from the right four bits at a time, so 0x1f gives fourteen
// zeros then "1f" and every cached name has the same length.
std::string hexDigits(std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (auto position = text.rbegin(); position != text.rend(); ++position, value >>= 4) {
    *position = kDigits[value & 0xf];
  }
  return text;
}

std::string besidePatterns(const DatafileSituation& situation) {
  return situation.patternDirectory + kDatafileFileName;
}

std::string inCache(const DatafileSituation& situation) {
  const std::string& cache = situation.cacheDirectory;
  // An unusable or unknown cache gives no path at all; datafileSavePath passes that on, and
  // datafileLoadOrder then leaves it out.
  if (cache.empty() || !situation.cacheUsable) return {};
  return cache + cachedDatafileName(situation.patternDirectory, situation.userPatternFile);
}

}  // namespace

std::string sharedPatternDirectory(std::string_view programDirectory) {
  if (programDirectory.empty()) return {};
  std::string_view program = programDirectory;
  while (!program.empty() && program.back() == '/') program.remove_suffix(1);
  std::string shared;
  if (program.empty()) {
    shared = "/";  // the program sits in "/", which is its own parent
  } else if (std::size_t lastSeparator = program.rfind('/'); lastSeparator != program.npos) {
    shared = program.substr(0, lastSeparator + 1);
  }
  shared += kSharedFromProgram;
  return shared;
}

std::string choosePatternDirectory(std::string_view programDirectory,
                                   const std::function<bool(const std::string&)>& fileExists) {
  std::string besideProgram(programDirectory);
  if (fileExists(besideProgram + kMainPatternFileName)) return besideProgram;
  std::string shared = sharedPatternDirectory(programDirectory);
  if (!shared.empty() && fileExists(shared + kMainPatternFileName)) return shared;
  return besideProgram;
}

std::string userCacheDirectory(const UserEnvironment& environment) {
  std::string base = userBaseDirectory(environment.xdgCacheHome, environment.home, ".cache/");
  return base.empty() ? base : base + std::string(kOwnDirectory);
}

std::string userConfigDirectory(const UserEnvironment& environment) {
  std::string base = userBaseDirectory(environment.xdgConfigHome, environment.home, ".config/");
  return base.empty() ? base : base + std::string(kOwnDirectory);
}

std::string userPatternFile(const UserEnvironment& environment) {
  std::string directory = userConfigDirectory(environment);
  return directory.empty() ? directory : directory + kMainPatternFileName;
}

std::string cachedDatafileName(std::string_view patternDirectory,
                               std::string_view userPatternFile) {
  std::string key(patternDirectory);
  // A NUL cannot occur in a path, so no two pairs of paths give the same key.
  if (!userPatternFile.empty()) key.append(1, '\0').append(userPatternFile);
  // With no user file the key is the directory alone; either way the name is "zeph-", then 16 hex
  // digits, then ".ptt".
  return "zeph-" + hexDigits(stableHash(key)) + ".ptt";
}

std::string datafileSavePath(const DatafileSituation& situation) {
  // Any user pattern file sends the datafile to the cache, however writable the pattern directory
  // is.
  if (situation.userPatternFile.empty() && situation.patternDirectoryUsable &&
      situation.patternDirectoryWritable) {
    return besidePatterns(situation);
  }
  return inCache(situation);
}

std::vector<std::string> datafileLoadOrder(const DatafileSituation& situation) {
  std::vector<std::string> order;
  if (situation.userPatternFile.empty() && situation.patternDirectoryUsable) {
    order.push_back(besidePatterns(situation));
  }
  std::string saved = datafileSavePath(situation);
  // The save path is added unless it is empty or is already the first entry. A writable pattern
  // directory gives a single entry; a read-only one gives the path beside main.pat, then the cache
  // file.
  if (!saved.empty() && (order.empty() || order.front() != saved)) order.push_back(saved);
  return order;
}

}  // namespace zeph
