// The container stage's per-file cost: a ZIP (an Office package), an OLE2 compound file and an
// XML document identified with the shipped definitions, and with the same definitions less the
// container formats (containers.pat emptied), where the file stops at its container's name.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "formats/format_catalogue.h"
#include "identify/candidate_index.h"
#include "identify/identify_file.h"
#include "patterns/pattern_compiler.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

const char* const kSamples[] = {"letter.docm", "letter97.doc", "settings.plist"};

const CatalogueIndex& shippedIndex(bool withContainers) {
  static std::map<bool, std::unique_ptr<FormatCatalogue>> catalogues;
  static std::map<bool, std::unique_ptr<CatalogueIndex>> indexes;
  auto& index = indexes[withContainers];
  if (!index) {
    testing::TempDir directory;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZEPH_SOURCE_DIR) + "/data/patterns")) {
      std::filesystem::copy_file(entry.path(), directory.pathOf(entry.path().filename().string()));
    }
    if (!withContainers) {
      std::filesystem::remove(directory.pathOf("containers.pat"));
      directory.write("containers.pat", "");
    }
    auto catalogue = std::make_unique<FormatCatalogue>();
    PatternCompiler compiler(*catalogue, directory.path() + "/");
    compiler.compileFile("main.pat");
    index = std::make_unique<CatalogueIndex>(*catalogue);
    catalogues[withContainers] = std::move(catalogue);
  }
  return *index;
}

// Arguments: the sample (0 ZIP, 1 OLE2, 2 XML), and whether the container formats are there.
void BM_IdentifyContainerFile(benchmark::State& state) {
  const CatalogueIndex& index = shippedIndex(state.range(1) != 0);
  IdentifyBuffers buffers(index.catalogue());
  std::string path =
      std::string(ZEPH_SOURCE_DIR) + "/tests/samples/containers/" + kSamples[state.range(0)];
  std::string name;
  for (auto _ : state) {
    IdentifyResult result = identifyFile(index, buffers, path);
    benchmark::DoNotOptimize(result);
    if (result.record != nullptr) name = result.record->nameText();
  }
  state.SetLabel(name);
}
BENCHMARK(BM_IdentifyContainerFile)
    ->ArgNames({"file", "containers"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zeph
