// The cost of the text-kind stage: 4 KiB texts identified with the shipped set, with the stage (its
// rules, then the shipped model) and without it, in one run. The goal is that the stage at most
// doubles a text's cost; the ratio counter says how far it does on this machine, whatever its
// load. The texts are in memory, so the ratio leaves out what reading a file costs; the whole-run
// script scripts/bench-text-kinds measures it with the files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/identify_file.h"
#include "identify/text_model.h"
#include "patterns/pattern_compiler.h"

namespace zeph {
namespace {

constexpr std::size_t kTextSize = 4096;

// A text of about kTextSize bytes made of `line` repeated, each copy numbered (at the line's
// first '#'), so that no two lines are alike as they seldom are in a real text; with
// `varyCommas`, every third copy has a comma after its number, as prose varies its commas.
std::string repeated(const std::string& line, bool varyCommas = false) {
  std::string text;
  for (int count = 0; text.size() + line.size() + 4 <= kTextSize; ++count) {
    std::string numbered = line;
    std::size_t mark = numbered.find('#');
    if (mark != std::string::npos) {
      bool comma = varyCommas && count % 3 == 0;
      numbered.replace(mark, 1, std::to_string(count) + (comma ? "," : ""));
    }
    text += numbered;
  }
  return text;
}

// Texts no sure signal names (each rule reads them as far as it must to say no: prose with
// commas, code, a config file) and texts the stage names (JSON, CSV).
std::vector<std::string> texts() {
  return {
      repeated("The quick brown fox # as they say, jumps over the lazy dog; again, and again.\n",
               true),
      repeated("  for (int i = #; i < count; ++i) { total += values[i] * weight(i, \"x\"); }\n"),
      repeated("[section]\nname = value ; a comment\npath = /usr/share/zeph\n\n"),
      "{\"items\": [" + repeated("{\"id\": #, \"name\": \"an item\", \"ok\": true},\n") + "{}]}",
      repeated("#0,an item,true,3.25,\"quoted, with comma\"\r\n"),
  };
}

const CatalogueIndex& shippedIndex() {
  static std::unique_ptr<FormatCatalogue> catalogue;
  static std::unique_ptr<CatalogueIndex> index;
  if (!index) {
    catalogue = std::make_unique<FormatCatalogue>();
    PatternCompiler compiler(*catalogue, std::string(ZEPH_SOURCE_DIR) + "/data/patterns/");
    compiler.compileFile("main.pat");
    index = std::make_unique<CatalogueIndex>(*catalogue);
  }
  return *index;
}

const TextModel* shippedModel() {
  static std::optional<TextModel> model = [] {
    std::ifstream in(std::string(ZEPH_SOURCE_DIR) + "/data/" + kTextModelFileName,
                     std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return std::move(TextModel::parse(bytes).model);
  }();
  return model ? &*model : nullptr;
}

double identifyAll(const CatalogueIndex& index, IdentifyBuffers& buffers,
                   const std::vector<std::string>& all, const IdentifyOptions& options) {
  auto start = std::chrono::steady_clock::now();
  for (const std::string& text : all) {
    MemoryByteSource source({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    benchmark::DoNotOptimize(identifyBytes(index, buffers, source, options));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: whether the stage runs, and which text alone (-1: all of them). The "ratio" counter
// of a run with the stage is its cost over the cost without, both timed in each iteration.
void BM_IdentifyFourKibTexts(benchmark::State& state) {
  const CatalogueIndex& index = shippedIndex();
  IdentifyBuffers buffers(index.catalogue());
  std::vector<std::string> all = texts();
  if (state.range(1) >= 0) all = {all[state.range(1)]};
  IdentifyOptions with;
  with.textKindGuesser = shippedModel();
  if (with.textKindGuesser == nullptr) {
    state.SkipWithError("no shipped text-kind model");
    return;
  }
  IdentifyOptions without;
  without.textKinds = false;
  bool stage = state.range(0) != 0;
  double withSeconds = 0;
  double withoutSeconds = 0;
  for (auto _ : state) {
    if (stage) {
      withSeconds += identifyAll(index, buffers, all, with);
      state.PauseTiming();
      withoutSeconds += identifyAll(index, buffers, all, without);
      state.ResumeTiming();
    } else {
      withoutSeconds += identifyAll(index, buffers, all, without);
    }
  }
  if (stage && withoutSeconds > 0) state.counters["ratio"] = withSeconds / withoutSeconds;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_IdentifyFourKibTexts)
    ->Args({0, -1})
    ->Args({1, -1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 3})
    ->Args({1, 4})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zeph
