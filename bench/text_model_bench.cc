// The cost of the text-kind model on 4 KiB texts, against identifying the same texts as files with
// the shipped catalogue in the same run. The goal: Arg(1) at most twice Arg(0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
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

// Arg(0) identifies each file by its path, as a scan does; Arg(1) also asks the model about the
// bytes read, as the text-kind stage will; Arg(2) only asks the model.
void BM_TextKindOf4KiBTexts(benchmark::State& state) {
  std::vector<Text> all = texts();
  std::optional<TextModel> model = shippedModel();
  LoadObserver quiet;
  testing::TempDir directory;
  LoadedCatalogue loaded = loadCatalogue(
      {std::string(ZEPH_PATTERN_DIR) + "/", directory.path() + "/", "", true, nullptr}, quiet);
  if (!model || !loaded.catalogue || all.empty()) {
    state.SkipWithError("no shipped model, catalogue or texts");
    return;
  }
  std::vector<std::string> paths;
  for (const Text& text : all) {
    paths.push_back(directory.write("text" + std::to_string(paths.size()), text));
  }
  Identifier identifier(std::move(*loaded.catalogue), IdentifyOptions{});
  Workspace workspace = identifier.workspace();
  for (auto _ : state) {
    for (std::size_t index = 0; index < all.size(); ++index) {
      if (state.range(0) != 2) benchmark::DoNotOptimize(workspace.identifyPath(paths[index]));
      if (state.range(0) != 0) benchmark::DoNotOptimize(model->guess(all[index]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_TextKindOf4KiBTexts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zeph
