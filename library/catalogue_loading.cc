#include "library/catalogue_loading.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formats/datafile.h"
#include "identify/builtin_catalogue.h"
#include "library/install_layout.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace zeph {

void LoadObserver::ignored(std::string_view, const std::string&, const platform::OwnershipCheck&) {}
void LoadObserver::readingDatafile() {}
void LoadObserver::datafileRead(std::size_t) {}
void LoadObserver::compiling() {}
void LoadObserver::diagnostic(const CompilerDiagnostic&) {}
void LoadObserver::compiled(std::uint32_t, std::uint32_t) {}
void LoadObserver::datafileNotSaved(const std::string&) {}
void LoadObserver::compileDone(std::size_t) {}
void LoadObserver::textModelRefused(const std::string&, std::string_view) {}

std::size_t formatCountWithBuiltins(const FormatCatalogue& catalogue) {
  return catalogue.formatCount() + kBuiltinExecutableCount;
}

namespace {

// A datafile beside the shared pattern files is read by every user.
constexpr std::uint32_t kSharedDatafileMode = 0644;
// Far above what the training script writes (a few MB): a larger file is refused unread.
constexpr std::uint64_t kMaxTextModelFileSize = std::uint64_t{64} << 20;

// The ownership rule walks from "/": a directory named relative to the current directory is taken
// from there.
std::string absoluteDirectory(const std::string& directory) {
  if (directory.starts_with('/')) return directory;
  std::string current = platform::currentDirectory();
  if (current.empty()) return directory;
  if (!current.ends_with('/')) current += '/';
  return current + directory;
}

// One load: the places it checked and holds open, and the catalogue it builds.
class Loader {
 public:
  Loader(const CatalogueSources& sources, LoadObserver& observer)
      : sources_(sources), observer_(observer) {}

  LoadedCatalogue load();
  LoadedCatalogue compileShared();

 private:
  DatafileSituation datafileSituation();
  std::string trustedUserPatternFile(const std::string& path);
  bool openPatternDirectory();
  void openDatafileBesidePatterns();
  bool openCacheDirectory();
  void openCachedDatafile();
  std::string cachedDatafilePath() const;
  DatafileLoad loadDatafileAt(const std::string& path);
  bool compileFormats();
  bool saveCompiledFormats();
  bool saveBesidePatterns();
  bool saveInCache();
  LoadedCatalogue loaded() { return {std::move(catalogue_), LoadFailure::none, loadTextModel()}; }
  std::shared_ptr<const TextModel> loadTextModel();
  std::optional<platform::InputFile> openTextModel();

  const CatalogueSources& sources_;
  LoadObserver& observer_;
  DatafileSituation situation_;
  // The directory of the pattern files once checked and open, and the datafile beside them opened
  // and checked before anything is read: neither is ever reached by its path again.
  std::optional<platform::OwnDirectory> patternDirectory_;
  std::optional<platform::InputFile> datafileBesidePatterns_;
  // The cache: its directory once checked and open, the datafile's name there, and that datafile
  // opened and checked before anything is read.
  std::optional<platform::OwnDirectory> cacheDirectory_;
  std::string cachedDatafileName_;
  std::optional<platform::InputFile> cachedDatafile_;
  FormatCatalogue catalogue_;
};

// The first valid datafile of the load order serves; when none does, the compile starts from the
// largest buffer sizes any of them handed on.
LoadedCatalogue Loader::load() {
  situation_ = datafileSituation();
  openCachedDatafile();
  observer_.readingDatafile();
  for (const std::string& path : datafileLoadOrder(situation_)) {
    DatafileLoad load = loadDatafileAt(path);
    if (load.catalogue) {
      catalogue_ = std::move(*load.catalogue);
      observer_.datafileRead(formatCountWithBuiltins(catalogue_));
      return loaded();
    }
    catalogue_.headBufferSize = std::max(catalogue_.headBufferSize, load.headBufferSize);
    catalogue_.tailBufferSize = std::max(catalogue_.tailBufferSize, load.tailBufferSize);
  }
  observer_.compiling();
  if (!compileFormats()) return {std::nullopt, LoadFailure::compileErrors, nullptr};
  if (sources_.saveDatafile) saveCompiledFormats();
  observer_.compileDone(formatCountWithBuiltins(catalogue_));
  return loaded();
}

// Whatever the sources name besides the pattern directory is left alone: the package runs this as
// root. A pattern directory the rule does not trust is not written to at all.
LoadedCatalogue Loader::compileShared() {
  situation_ = DatafileSituation{sources_.patternDirectory, true, {}, {}};
  situation_.patternDirectoryUsable = openPatternDirectory();
  observer_.compiling();
  if (!compileFormats()) return {std::nullopt, LoadFailure::compileErrors, nullptr};
  if (!saveCompiledFormats()) return {std::nullopt, LoadFailure::datafileNotSaved, nullptr};
  observer_.compileDone(formatCountWithBuiltins(catalogue_));
  // Only the datafile is wanted here: identification, which reads the model, does not follow.
  return {std::move(catalogue_), LoadFailure::none, nullptr};
}

// The user's places are checked first, so that no warning comes in the middle of the loading.
DatafileSituation Loader::datafileSituation() {
  std::string userFile = trustedUserPatternFile(sources_.userPatternFile);
  const std::string& patterns = sources_.patternDirectory;
  DatafileSituation situation{patterns, false, userFile, sources_.cacheDirectory};
  // Only the shipped set alone is read from or written beside the pattern files.
  if (userFile.empty()) {
    situation.patternDirectoryUsable = openPatternDirectory();
    situation.patternDirectoryWritable = patternDirectory_ && patternDirectory_->writable();
    openDatafileBesidePatterns();
  }
  situation.cacheUsable = openCacheDirectory();
  cachedDatafileName_ = cachedDatafileName(patterns, userFile);
  return situation;
}

// The path when the file is there and trusted; a file that cannot be read is kept, so the compile
// reports it as it would any pattern file.
std::string Loader::trustedUserPatternFile(const std::string& path) {
  if (path.empty()) return path;
  platform::OwnershipCheck check = platform::checkOwnFile(path);
  switch (check.result) {
    case platform::Ownership::trusted:
    case platform::Ownership::failed:
      return path;
    case platform::Ownership::untrusted:
      observer_.ignored("pattern file", path, check);
      break;
    case platform::Ownership::missing:
      break;
  }
  return {};
}

// Opens the directory of the pattern files when the rule trusts it; false when its datafile must
// not be read or written. An untrusted directory is told of only when a datafile is there to pass
// over or could have been written there, so a directory of someone else's that the user merely
// reads stays quiet.
bool Loader::openPatternDirectory() {
  std::string directory = absoluteDirectory(sources_.patternDirectory);
  platform::OwnDirectory::Opened opened = platform::OwnDirectory::open(directory, false);
  if (opened.check.result == platform::Ownership::untrusted) {
    std::string datafile = directory + kDatafileFileName;
    if (platform::pathExists(datafile) || platform::directoryWritable(directory)) {
      observer_.ignored("datafile", datafile, opened.check);
    }
    return false;
  }
  patternDirectory_ = std::move(opened.directory);
  return patternDirectory_.has_value();
}

// A datafile there that another user owns, or that others could write, is passed over and, once
// the compile is done, replaced when the directory is writable.
void Loader::openDatafileBesidePatterns() {
  if (!patternDirectory_) return;
  platform::OwnDirectory::FileOpened opened = patternDirectory_->openFile(kDatafileFileName);
  if (opened.check.result == platform::Ownership::untrusted) {
    observer_.ignored("datafile", patternDirectory_->path() + kDatafileFileName, opened.check);
  }
  datafileBesidePatterns_ = std::move(opened.file);
}

// Opens the cache directory when it exists (it is made only when a datafile is saved); false when
// it must not be used at all.
bool Loader::openCacheDirectory() {
  const std::string& directory = sources_.cacheDirectory;
  if (directory.empty()) return true;
  platform::OwnDirectory::Opened opened = platform::OwnDirectory::open(directory, false);
  if (opened.check.result == platform::Ownership::untrusted) {
    observer_.ignored("cache directory", directory, opened.check);
    return false;
  }
  cacheDirectory_ = std::move(opened.directory);
  return true;
}

// Opened before anything is read, and only when the load order asks for it, so that its warning
// neither comes amid the loading nor speaks of a file that would not be read.
void Loader::openCachedDatafile() {
  std::vector<std::string> order = datafileLoadOrder(situation_);
  if (!cacheDirectory_ ||
      std::find(order.begin(), order.end(), cachedDatafilePath()) == order.end()) {
    return;
  }
  platform::OwnDirectory::FileOpened opened = cacheDirectory_->openFile(cachedDatafileName_);
  if (opened.check.result == platform::Ownership::untrusted) {
    observer_.ignored("datafile", cachedDatafilePath(), opened.check);
  }
  cachedDatafile_ = std::move(opened.file);
}

std::string Loader::cachedDatafilePath() const {
  const std::string& directory = situation_.cacheDirectory;
  return directory.empty() ? directory : directory + cachedDatafileName_;
}

// Each datafile of the load order (the one beside the pattern files, or the cached one) is read
// only as it was opened and checked.
DatafileLoad Loader::loadDatafileAt(const std::string& path) {
  std::optional<platform::InputFile>& file =
      path == cachedDatafilePath() ? cachedDatafile_ : datafileBesidePatterns_;
  return loadDatafile(std::move(file), sources_.patternDirectory, sources_.checkPatternFiles);
}

// Beside the pattern files, under the rule the datafile there is held to; missing is no model and
// no message.
std::shared_ptr<const TextModel> Loader::loadTextModel() {
  std::optional<platform::InputFile> file = openTextModel();
  if (!file) return nullptr;
  std::string path = absoluteDirectory(sources_.patternDirectory) + kTextModelFileName;
  if (file->size() > kMaxTextModelFileSize) {
    observer_.textModelRefused(path, "the file is too large");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
  if (file->read(bytes) != bytes.size() || file->readFailed()) {
    observer_.textModelRefused(path, "the file cannot be read");
    return nullptr;
  }
  TextModel::Parsed parsed = TextModel::parse(bytes);
  if (!parsed.model) {
    observer_.textModelRefused(path, textModelErrorMessage(parsed.error));
    return nullptr;
  }
  return std::make_shared<const TextModel>(std::move(*parsed.model));
}

// The pattern directory is open already unless the user's own formats kept its datafile out of
// the load; the model is the shipped one either way.
std::optional<platform::InputFile> Loader::openTextModel() {
  std::string directory = absoluteDirectory(sources_.patternDirectory);
  std::optional<platform::OwnDirectory> opened;
  const platform::OwnDirectory* patternDirectory =
      patternDirectory_ ? &*patternDirectory_ : nullptr;
  if (patternDirectory == nullptr) {
    platform::OwnDirectory::Opened directoryOpened = platform::OwnDirectory::open(directory, false);
    if (directoryOpened.check.result == platform::Ownership::untrusted) {
      if (platform::pathExists(directory + kTextModelFileName)) {
        observer_.ignored("text-kind model", directory + kTextModelFileName, directoryOpened.check);
      }
      return std::nullopt;
    }
    opened = std::move(directoryOpened.directory);
    patternDirectory = opened ? &*opened : nullptr;
  }
  if (patternDirectory == nullptr) return std::nullopt;
  platform::OwnDirectory::FileOpened file = patternDirectory->openFile(kTextModelFileName);
  if (file.check.result == platform::Ownership::untrusted) {
    observer_.ignored("text-kind model", patternDirectory->path() + kTextModelFileName, file.check);
  } else if (file.check.result == platform::Ownership::failed) {
    observer_.textModelRefused(patternDirectory->path() + kTextModelFileName,
                               "the file cannot be opened");
  }
  return std::move(file.file);
}

// The user's own pattern file comes first, so its formats are tried before the shipped ones.
bool Loader::compileFormats() {
  PatternCompiler compiler(catalogue_, sources_.patternDirectory,
                           [this](const CompilerDiagnostic& d) { observer_.diagnostic(d); });
  if (!situation_.userPatternFile.empty()) compiler.compileFile(situation_.userPatternFile);
  compiler.compileFile(kMainPatternFileName);
  observer_.compiled(compiler.errorCount(), compiler.warningCount());
  return compiler.errorCount() == 0;
}

// False, told to the observer, when the datafile could not be written where it belongs.
bool Loader::saveCompiledFormats() {
  std::string path = datafileSavePath(situation_);
  // An unusable cache has had its warning: the loading simply goes on with the compiled formats.
  if (path.empty() && !situation_.cacheUsable) return true;
  bool inCache = !path.empty() && path == cachedDatafilePath();
  bool saved = !path.empty() && (inCache ? saveInCache() : saveBesidePatterns());
  if (!saved) observer_.datafileNotSaved(inCache ? path : std::string(kDatafileFileName));
  return saved;
}

// Through the directory opened and checked before, never by its path: a directory swapped for a
// link since then cannot send the datafile elsewhere. Every user reads it, whatever the umask.
bool Loader::saveBesidePatterns() {
  std::optional<std::string> bytes = encodeDatafile(catalogue_);
  return patternDirectory_ && bytes &&
         patternDirectory_->writeFile(kDatafileFileName, *bytes, sources_.unfinishedFiles,
                                      kSharedDatafileMode);
}

// The cache directory is made now if it was missing, each new directory checked as it is made.
bool Loader::saveInCache() {
  if (!cacheDirectory_) {
    const std::string& directory = situation_.cacheDirectory;
    platform::OwnDirectory::Opened opened = platform::OwnDirectory::open(directory, true);
    if (opened.check.result == platform::Ownership::untrusted) {
      observer_.ignored("cache directory", directory, opened.check);
    }
    cacheDirectory_ = std::move(opened.directory);
  }
  std::optional<std::string> bytes = encodeDatafile(catalogue_);
  return cacheDirectory_ && bytes &&
         cacheDirectory_->writeFile(cachedDatafileName_, *bytes, sources_.unfinishedFiles);
}

}  // namespace

LoadedCatalogue loadCatalogue(const CatalogueSources& sources, LoadObserver& observer) {
  return Loader(sources, observer).load();
}

LoadedCatalogue compileSharedDatafile(const std::string& patternDirectory, LoadObserver& observer,
                                      platform::UnfinishedFiles* unfinished) {
  CatalogueSources sources{patternDirectory, {}, {}, true, unfinished};
  return Loader(sources, observer).compileShared();
}

}  // namespace zeph
