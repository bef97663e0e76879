#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where an installed zeph finds its files. Every function here is pure: the caller supplies the
// program's directory, the environment and whatever it learnt from the file system, so each rule
// can be tested without installing anything.
namespace zeph {

inline constexpr char kMainPatternFileName[] = "main.pat";
inline constexpr char kDatafileFileName[] = "zeph.ptt";

// The directory an installed copy keeps its shipped pattern files in, "../share/zeph/" from the
// program's directory, resolved by name ("/usr/local/bin/" gives "/usr/local/share/zeph/"; "/"
// gives "/share/zeph/"). Empty when the program's directory is unknown (empty): a relative
// guess would name a directory of whatever directory the user happens to be in.
std::string sharedPatternDirectory(std::string_view programDirectory);

// The directory main.pat is read from: beside the program when it is there (build trees and
// portable copies keep working as they always did), else the shared directory when it holds one,
// else beside the program again, so that a missing main.pat is reported where it was looked for
// first. `fileExists` is asked about full paths of main.pat.
std::string choosePatternDirectory(std::string_view programDirectory,
                                   const std::function<bool(const std::string&)>& fileExists);

// The variables the per-user places are made from, as found (absent when unset).
struct UserEnvironment {
  std::optional<std::string> home;
  std::optional<std::string> xdgCacheHome;
  std::optional<std::string> xdgConfigHome;
};

// "$XDG_CACHE_HOME/zeph/", else "$HOME/.cache/zeph/". A value that is empty or not absolute is
// passed over, as the XDG base-directory rules ask. Empty when no absolute place is known.
std::string userCacheDirectory(const UserEnvironment& environment);

// "$XDG_CONFIG_HOME/zeph/", else "$HOME/.config/zeph/", with the same rules: the directory of the
// user's own pattern file and of the paths form's configuration file.
std::string userConfigDirectory(const UserEnvironment& environment);

// "$XDG_CONFIG_HOME/zeph/main.pat", else "$HOME/.config/zeph/main.pat", with the same rules.
std::string userPatternFile(const UserEnvironment& environment);

// The name of the datafile kept in the cache for the pattern files of `patternDirectory` and
// the user's own `userPatternFile` (empty when there is none): two installations used by one
// person (a distribution's and one in /usr/local, say), or one installation with two
// configuration directories, compile different sets and must not overwrite each other's datafile.
// The name carries a hash of both paths that stays the same from run to run and from build to
// build.
std::string cachedDatafileName(std::string_view patternDirectory, std::string_view userPatternFile);

// What decides where the datafile is kept.
struct DatafileSituation {
  std::string patternDirectory;  // where main.pat was found, ending in "/" (or empty)
  bool patternDirectoryWritable = false;
  std::string userPatternFile;  // the user's own main.pat when it exists and is trusted, else empty
  std::string
      cacheDirectory;  // the user's cache directory, ending in "/"; empty when none is known
  // False when the cache directory (or a directory on its way) is another user's or writable by
  // others: nothing is then read from it or written to it.
  bool cacheUsable = true;
  // The same for the directory of main.pat, as far as the datafile beside it goes: another user
  // could have put one there, or could turn a save there into one elsewhere.
  bool patternDirectoryUsable = true;
};

// Where a freshly compiled datafile is written: beside main.pat when that directory is usable and
// writable and the compile holds only the shipped set; in the user's cache otherwise, since a
// datafile beside the shared pattern files is read by every user and must never carry one user's
// formats. Empty when the cache is needed and no cache directory is known or it is not usable.
std::string datafileSavePath(const DatafileSituation& situation);

// The datafiles to try loading, in order; the first valid one serves. Without formats of the
// user's own, the one beside main.pat comes first even when the user cannot write there (root or
// the package may have made it) as long as its directory is usable, then the cache; with them, only
// the cache.
std::vector<std::string> datafileLoadOrder(const DatafileSituation& situation);

}  // namespace zeph
