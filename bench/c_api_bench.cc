// The C interface's cost per file against the library layer it wraps: the same sample files, the
// same shipped catalogue, warm caches, one file per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/catalogue_loading.h"
#include "library/identifier.h"
#include "library/result_model.h"
#include "zeph/zeph.h"

namespace zeph {
namespace {

const std::vector<std::string>& sampleFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(ZEPH_SOURCE_DIR "/tests/samples")) {
      if (entry.is_regular_file()) found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }();
  return files;
}

// The build's copy of the shipped set: loading may write its datafile beside it.
constexpr char kPatterns[] = ZEPH_PATTERN_DIR "/";

// The in-process path a C++ program takes: a workspace, and the result's fields as the record
// outputs take them.
void BM_LibraryLayerPerFile(benchmark::State& state) {
  LoadObserver quiet;
  LoadedCatalogue loaded = loadCatalogue({kPatterns, {}, {}, true}, quiet);
  if (!loaded.catalogue) std::abort();
  Identifier identifier(std::move(*loaded.catalogue), IdentifyOptions{});
  Workspace workspace = identifier.workspace();
  const std::vector<std::string>& files = sampleFiles();
  std::size_t next = 0;
  for (auto _ : state) {
    IdentifyResult found = workspace.identifyPath(files[next++ % files.size()]);
    ResultFields fields = describeResult(found, identifier.catalogue());
    benchmark::DoNotOptimize(fields);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibraryLayerPerFile);

void BM_CApiPerFile(benchmark::State& state) {
  zeph_options* options = nullptr;
  if (zeph_options_new(&options) != ZEPH_OK) std::abort();
  zeph_options_set_pattern_directory(options, kPatterns);
  zeph_options_set_cache_directory(options, "");
  zeph_identifier* identifier = nullptr;
  zeph_workspace* workspace = nullptr;
  if (zeph_identifier_new(options, &identifier) != ZEPH_OK) std::abort();
  zeph_options_free(options);
  if (zeph_workspace_new(identifier, &workspace) != ZEPH_OK) std::abort();
  const std::vector<std::string>& files = sampleFiles();
  std::size_t next = 0;
  for (auto _ : state) {
    const zeph_result* result = nullptr;
    zeph_identify_path(workspace, files[next++ % files.size()].c_str(), &result);
    benchmark::DoNotOptimize(zeph_result_text(result));
  }
  state.SetItemsProcessed(state.iterations());
  zeph_workspace_free(workspace);
  zeph_identifier_free(identifier);
}
BENCHMARK(BM_CApiPerFile);

}  // namespace
}  // namespace zeph
