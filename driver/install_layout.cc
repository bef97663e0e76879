/*
 * Works out where the program finds its pattern files and where per-user files go. Patterns are
 * looked for beside the program first, then in share/zeph/ under the program directory's parent.
 * User directories follow XDG variables when they are absolute, and fall back to the home
 * directory otherwise. When the pattern directory cannot be written, the datafile goes to the user
 * cache under a name made from a fixed hash of that directory.
 */
#include "driver/install_layout.h"

#include <cstdint>

namespace zeph {

namespace {

constexpr std::string_view kSharedFromProgram = "share/zeph/";
constexpr std::string_view kOwnFolder = "zeph/";

std::string withTrailingSlash(std::string_view directory) {
  std::string result(directory);
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

// The XDG rules ignore relative values, which would otherwise depend on the current directory.
std::optional<std::string> absoluteValue(const std::optional<std::string>& value) {
  // A missing, empty or relative value is ignored: "cache" is rejected, while "/tmp/c" becomes
  // "/tmp/c/".
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return withTrailingSlash(*value);
}

// "$XDG_x_HOME/" when usable, else "$HOME/<fallback>".
std::string userBaseDirectory(const std::optional<std::string>& xdgValue,
                              const std::optional<std::string>& home, std::string_view fallback) {
  if (std::optional<std::string> base = absoluteValue(xdgValue)) return *base;
  // With no usable XDG value and HOME "/home/u", this gives "/home/u/.cache/".
  if (std::optional<std::string> base = absoluteValue(home)) return *base + std::string(fallback);
  return {};
}

// FNV-1a, 64 bits: small, fixed by its definition, so a name made from it never changes with the
// compiler or the standard library the way std::hash may.
std::uint64_t stableHash(std::string_view text) {
  // The standard FNV-1a 64-bit offset basis and prime.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::string hexDigits(std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Filled from the right with zeros kept, so 0x1f gives "000000000000001f".
  for (auto position = text.rbegin(); position != text.rend(); ++position, value >>= 4) {
    *position = kDigits[value & 0xf];
  }
  return text;
}

}  // namespace

std::string sharedPatternDirectory(std::string_view programDirectory) {
  if (programDirectory.empty()) return {};
  std::string_view program = programDirectory;
  while (!program.empty() && program.back() == '/') program.remove_suffix(1);
  // Trailing slashes are dropped first: "/usr/bin/" gives "/usr/share/zeph/", and "bin" with no
  // slash gives "share/zeph/".
  if (program.empty()) return "/" + std::string(kSharedFromProgram);  // the program sits in "/"
  std::size_t lastSeparator = program.rfind('/');
  std::string_view parent =
      lastSeparator == std::string_view::npos ? "" : program.substr(0, lastSeparator + 1);
  return std::string(parent) + std::string(kSharedFromProgram);
}

std::string choosePatternDirectory(std::string_view programDirectory,
                                   const std::function<bool(const std::string&)>& fileExists) {
  std::string besideProgram(programDirectory);
  if (fileExists(besideProgram + kMainPatternFileName)) return besideProgram;
  std::string shared = sharedPatternDirectory(programDirectory);
  if (!shared.empty() && fileExists(shared + kMainPatternFileName)) return shared;
  // The directory beside the program is returned even when neither place holds the main file.
  return besideProgram;
}

std::string userCacheDirectory(const UserEnvironment& environment) {
  std::string base = userBaseDirectory(environment.xdgCacheHome, environment.home, ".cache/");
  // With neither variable usable the result stays empty, rather than a path relative to the
  // current directory.
  return base.empty() ? base : base + std::string(kOwnFolder);
}

std::string userPatternFile(const UserEnvironment& environment) {
  std::string base = userBaseDirectory(environment.xdgConfigHome, environment.home, ".config/");
  return base.empty() ? base : base + std::string(kOwnFolder) + kMainPatternFileName;
}

std::string cachedDatafileName(std::string_view patternDirectory) {
  return "zeph-" + hexDigits(stableHash(patternDirectory)) + ".ptt";
}

std::string datafilePath(std::string_view patternDirectory, bool patternDirectoryWritable,
                         const UserEnvironment& environment) {
  if (patternDirectoryWritable) return std::string(patternDirectory) + kDatafileFileName;
  std::string cache = userCacheDirectory(environment);
  // An empty cache directory yields an empty datafile path.
  return cache.empty() ? cache : cache + cachedDatafileName(patternDirectory);
}

}  // namespace zeph
