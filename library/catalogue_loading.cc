#include "library/catalogue_loading.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formats/datafile.h"
#include "identify/builtin_catalogue.h"
#include "library/install_layout.h"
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

std::size_t formatCountWithBuiltins(const FormatCatalogue& catalogue) {
  return catalogue.formatCount() + kBuiltinExecutableCount;
}

namespace {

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
  bool openCacheFolder();
  void openCachedDatafile();
  std::string datafileName(const std::string& path) const;
  std::string cachedDatafilePath() const;
  DatafileLoad loadDatafileAt(const std::string& path);
  bool compileFormats();
  bool saveCompiledFormats();
  bool saveInCache();
  LoadedCatalogue loaded() { return {std::move(catalogue_), LoadFailure::none}; }

  const CatalogueSources& sources_;
  LoadObserver& observer_;
  DatafileSituation situation_;
  // The cache: its folder once checked and open, the datafile's name there, and that datafile
  // opened and checked before anything is read.
  std::optional<platform::OwnFolder> cacheFolder_;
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
  if (!compileFormats()) return {std::nullopt, LoadFailure::compileErrors};
  saveCompiledFormats();
  observer_.compileDone(formatCountWithBuiltins(catalogue_));
  return loaded();
}

// Whatever the sources name besides the pattern folder is left alone: the package runs this as
// root.
LoadedCatalogue Loader::compileShared() {
  situation_ = DatafileSituation{sources_.patternDirectory, true, {}, {}};
  observer_.compiling();
  if (!compileFormats()) return {std::nullopt, LoadFailure::compileErrors};
  if (!saveCompiledFormats()) return {std::nullopt, LoadFailure::datafileNotSaved};
  observer_.compileDone(formatCountWithBuiltins(catalogue_));
  return loaded();
}

// The user's places are checked first, so that no warning comes in the middle of the loading.
DatafileSituation Loader::datafileSituation() {
  std::string userFile = trustedUserPatternFile(sources_.userPatternFile);
  const std::string& patterns = sources_.patternDirectory;
  bool writable = platform::directoryWritable(patterns.empty() ? std::string(".") : patterns);
  DatafileSituation situation{patterns, writable, userFile, sources_.cacheDirectory};
  situation.cacheUsable = openCacheFolder();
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

// Opens the cache folder when it exists (it is made only when a datafile is saved); false when it
// must not be used at all.
bool Loader::openCacheFolder() {
  const std::string& folder = sources_.cacheDirectory;
  if (folder.empty()) return true;
  platform::OwnFolder::Opened opened = platform::OwnFolder::open(folder, false);
  if (opened.check.result == platform::Ownership::untrusted) {
    observer_.ignored("cache folder", folder, opened.check);
    return false;
  }
  cacheFolder_ = std::move(opened.folder);
  return true;
}

// Opened before anything is read, and only when the load order asks for it, so that its warning
// neither comes amid the loading nor speaks of a file that would not be read.
void Loader::openCachedDatafile() {
  std::vector<std::string> order = datafileLoadOrder(situation_);
  if (!cacheFolder_ || std::find(order.begin(), order.end(), cachedDatafilePath()) == order.end()) {
    return;
  }
  platform::OwnFolder::FileOpened opened = cacheFolder_->openFile(cachedDatafileName_);
  if (opened.check.result == platform::Ownership::untrusted) {
    observer_.ignored("datafile", cachedDatafilePath(), opened.check);
  }
  cachedDatafile_ = std::move(opened.file);
}

// The datafile functions take names relative to the pattern directory, or absolute ones.
std::string Loader::datafileName(const std::string& path) const {
  const std::string& patterns = sources_.patternDirectory;
  if (!patterns.empty() && path.starts_with(patterns)) return path.substr(patterns.size());
  return path;
}

std::string Loader::cachedDatafilePath() const {
  const std::string& folder = situation_.cacheDirectory;
  return folder.empty() ? folder : folder + cachedDatafileName_;
}

// The cached datafile is read only as it was opened and checked.
DatafileLoad Loader::loadDatafileAt(const std::string& path) {
  const std::string& patterns = sources_.patternDirectory;
  if (path == cachedDatafilePath()) {
    return loadDatafile(std::move(cachedDatafile_), patterns, sources_.checkPatternFiles);
  }
  return loadDatafile(patterns, datafileName(path), sources_.checkPatternFiles);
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
  bool saved = !path.empty() && (path == cachedDatafilePath()
                                     ? saveInCache()
                                     : saveDatafile(catalogue_, sources_.patternDirectory,
                                                    datafileName(path), sources_.unfinishedFiles));
  if (!saved) {
    observer_.datafileNotSaved(path.empty() ? std::string(kDatafileFileName) : datafileName(path));
  }
  return saved;
}

// The cache folder is made now if it was missing, each new folder checked as it is made.
bool Loader::saveInCache() {
  if (!cacheFolder_) {
    const std::string& folder = situation_.cacheDirectory;
    platform::OwnFolder::Opened opened = platform::OwnFolder::open(folder, true);
    if (opened.check.result == platform::Ownership::untrusted) {
      observer_.ignored("cache folder", folder, opened.check);
    }
    cacheFolder_ = std::move(opened.folder);
  }
  std::optional<std::string> bytes = encodeDatafile(catalogue_);
  return cacheFolder_ && bytes &&
         cacheFolder_->writeFile(cachedDatafileName_, *bytes, sources_.unfinishedFiles);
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
