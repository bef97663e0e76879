#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/format_catalogue.h"
#include "identify/text_model.h"
#include "patterns/pattern_compiler.h"
#include "platform/ownership.h"

namespace zeph {

// Where a catalogue is loaded from. Every directory is named by whoever loads: nothing here looks
// at the running program's path or the environment.
struct CatalogueSources {
  // The directory of main.pat and the shipped pattern files, ending in "/" (empty: the current
  // one).
  std::string patternDirectory;
  // The user's cache directory for compiled datafiles, absolute and ending in "/"; empty for none.
  std::string cacheDirectory;
  // The user's own pattern file, absolute, compiled before the shipped set; empty for none. Read
  // only when it and every directory on its way are the user's or root's.
  std::string userPatternFile;
  // A datafile is stale when a pattern file it was made from has changed since.
  bool checkPatternFiles = true;
  // Told of the temporary file while a datafile is saved; none when nobody cleans up after a
  // process ended during the save.
  platform::UnfinishedFiles* unfinishedFiles = nullptr;
  // False when the caller wants no datafile written anywhere, not even beside the pattern files.
  bool saveDatafile = true;
};

// What loading tells as it goes, in this order: the user's places passed over, the datafiles
// tried, and, when none served, the compile with its diagnostics and the save of its result.
class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  // `what` ("pattern file", "cache directory" or "datafile") at `path` is not used: `check` says
  // which entry another user owns or could write.
  virtual void ignored(std::string_view what, const std::string& path,
                       const platform::OwnershipCheck& check);
  virtual void readingDatafile();
  // A datafile served: the catalogue holds `formatCount` formats, built-in ones included.
  virtual void datafileRead(std::size_t formatCount);
  // No datafile served; the pattern files are compiled.
  virtual void compiling();
  virtual void diagnostic(const CompilerDiagnostic& diagnostic);
  virtual void compiled(std::uint32_t errors, std::uint32_t warnings);
  // The compiled datafile could not be written where it belongs (`shownName`: its name beside the
  // pattern files, or its path in the cache).
  virtual void datafileNotSaved(const std::string& shownName);
  // The compile is over and its result kept: `formatCount` formats, built-in ones included.
  virtual void compileDone(std::size_t formatCount);
  // The text-kind model beside the pattern files is there but not used: `reason` says why (it is
  // damaged, too large, or cannot be read). A model another user could have written is told to
  // `ignored` as "text-kind model" instead.
  virtual void textModelRefused(const std::string& path, std::string_view reason);
};

enum class LoadFailure {
  none,
  compileErrors,     // the pattern files had errors (each one told to the observer)
  datafileNotSaved,  // only when the datafile had to be written: see compileSharedDatafile
};

struct LoadedCatalogue {
  std::optional<FormatCatalogue> catalogue;
  LoadFailure failure = LoadFailure::none;
  // The text-kind model beside the pattern files, when one is there, trusted and sound; without
  // it, texts are named by rules alone. Shared, so that identifiers may outlive this object.
  std::shared_ptr<const TextModel> textModel;

  const TextKindGuesser* textKindGuesser() const { return textModel.get(); }
};

// The catalogue of `sources`: the first valid datafile of the load order, else a compile of the
// user's pattern file and the shipped set, saved for later loads where it belongs (a save that
// fails is told, and the catalogue still serves). A datafile beside the pattern files is read or
// written only when it and its directory pass the ownership rule, as the cache must; otherwise the
// cache takes its place. Loads on several threads at once each need
// sources of their own datafile places. The text-kind model is read from beside the pattern
// files after the catalogue, held to the same ownership rule as the datafile there.
LoadedCatalogue loadCatalogue(const CatalogueSources& sources, LoadObserver& observer);

// Compiles the shipped pattern files of `patternDirectory` alone and writes the datafile beside
// them for every user to read; fails when it cannot be written, or when the directory is not one
// the ownership rule trusts. The temporary file is told to `unfinished`, if given.
LoadedCatalogue compileSharedDatafile(const std::string& patternDirectory, LoadObserver& observer,
                                      platform::UnfinishedFiles* unfinished = nullptr);

// The number of formats a catalogue identifies, the built-in ones included.
std::size_t formatCountWithBuiltins(const FormatCatalogue& catalogue);

}  // namespace zeph
