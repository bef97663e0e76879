// The cost of the text-kind model on 4 KiB texts, against identifying the same texts with the
// shipped catalogue in the same run: Arg(0) identifies, Arg(1) identifies and asks the model, as
// the text-kind stage will. The goal is Arg(1) at most twice Arg(0); the files are read into
// memory first, so the reference leaves out the reads a real scan adds on top.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "identify/text_model.h"
#include "library/catalogue_loading.h"
#include "library/identifier.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using Text = std::vector<std::uint8_t>;

// Real texts of several kinds: the project's own sources, scripts and documents, cut to 4 KiB.
std::vector<Text> texts() {
  std::vector<Text> found;
  for (const char* name :
       {"/identify/text_model.cc", "/scripts/train-text-kinds", "/README.md", "/ARCHITECTURE.md",
        "/CMakeLists.txt", "/doc/zeph.1", "/data/patterns/main.pat", "/LICENSE"}) {
    std::ifstream in(std::string(ZEPH_SOURCE_DIR) + name, std::ios::binary);
    Text text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.resize(std::min<std::size_t>(text.size(), 4096));
    if (!text.empty()) found.push_back(std::move(text));
  }
  return found;
}

std::optional<TextModel> shippedModel() {
  std::ifstream in(std::string(ZEPH_SOURCE_DIR) + "/data/" + kTextModelFileName, std::ios::binary);
  Text bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::move(TextModel::parse(bytes).model);
}

void BM_TextKindOf4KiBTexts(benchmark::State& state) {
  std::vector<Text> all = texts();
  std::optional<TextModel> model = shippedModel();
  LoadObserver quiet;
  testing::TempDir cache;
  LoadedCatalogue loaded = loadCatalogue(
      {std::string(ZEPH_PATTERN_DIR) + "/", cache.path() + "/", "", true, nullptr}, quiet);
  if (!model || !loaded.catalogue || all.empty()) {
    state.SkipWithError("no shipped model, catalogue or texts");
    return;
  }
  Identifier identifier(std::move(*loaded.catalogue), IdentifyOptions{});
  Workspace workspace = identifier.workspace();
  bool guess = state.range(0) != 0;
  for (auto _ : state) {
    for (const Text& text : all) {
      benchmark::DoNotOptimize(workspace.identifyMemory(text));
      if (guess) benchmark::DoNotOptimize(model->guess(text));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_TextKindOf4KiBTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zeph
