// The cost of search patterns: 1,000 formats whose magic may lie anywhere in the first KiB,
// against 1,000 formats whose magic sits at one offset, over the same files in memory, through
// the candidate index the program uses. Compare the results of one run (the machine is shared):
// the goal is at most 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "support/format_fixtures.h"

namespace zeph {
namespace {

constexpr int kFormats = 1000;
constexpr int kFiles = 300;

std::string hexMagic(std::mt19937& random) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint32_t length = 4 + random() % 5; length > 0; --length) {
    std::uint32_t byte = random() % 256;
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Formats compiled from pattern lines, so both kinds are what users would write.
FormatCatalogue catalogueOf(bool searched) {
  std::mt19937 random(5);
  FormatCatalogue catalogue;
  for (int index = 0; index < kFormats; ++index) {
    std::string magic = hexMagic(random);
    std::string size = std::to_string(magic.size() / 2);
    std::string position = searched ? "0..1024" : std::to_string(random() % 64);
    auto format = testing::compiledFormat("Format " + std::to_string(index), ".x",
                                          {position + ":" + size + " = " + magic});
    catalogue.appendFormat(AnchorList::start, std::move(format));
    catalogue.headBufferSize =
        std::max<std::uint32_t>(catalogue.headBufferSize, catalogue.startList.back()->headExtent);
  }
  catalogue.headBufferSize = std::max<std::uint32_t>(2048, catalogue.headBufferSize);
  catalogue.tailBufferSize = 32;
  return catalogue;
}

// Text and binary data of 0.5 to 8 KiB that no format matches.
std::vector<std::vector<std::uint8_t>> files() {
  std::mt19937 random(9);
  std::vector<std::vector<std::uint8_t>> contents;
  for (int index = 0; index < kFiles; ++index) {
    std::vector<std::uint8_t> bytes(512 + random() % 7680);
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(index % 2 == 0 ? 'a' + random() % 26 : random());
    }
    contents.push_back(std::move(bytes));
  }
  return contents;
}

// Argument: 1 when every magic is searched for in the first KiB (0: each at one offset).
void BM_ThousandFormats(benchmark::State& state) {
  FormatCatalogue catalogue = catalogueOf(state.range(0) != 0);
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  auto contents = files();
  for (auto _ : state) {
    for (const auto& bytes : contents) {
      MemoryByteSource source(bytes);
      benchmark::DoNotOptimize(identifyBytes(index, buffers, source));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ThousandFormats)->Arg(0)->Arg(1)->ArgName("searched")->Unit(benchmark::kMicrosecond);

// A window set made to defeat a search that tries each format apart: every format looks for
// "aaaaaaaa" and four letters of its own anywhere in the first 64 KiB, and the file is 64 KiB of
// "a", so the shared bytes occur at every position and no format matches. With the window as the
// first pattern the search pass finds it; as a later pattern (after a fixed "a" at 0, which every
// format passes) each format tried needs its window looked for. Goal: under 50 ms per file with
// 10,000 formats, either way.
FormatCatalogue sharedPrefixCatalogue(int formats, bool windowFirst) {
  FormatCatalogue catalogue;
  for (int index = 0; index < formats; ++index) {
    // Letters from "b" on, so that no format matches a file of "a" alone.
    std::string own;
    for (int digit = 0, rest = index; digit < 4; ++digit, rest /= 25) {
      own += static_cast<char>('b' + rest % 25);
    }
    std::vector<std::string> lines;
    if (!windowFirst) lines.emplace_back("0:1 = 61");
    lines.push_back("0..65524:12 = \"aaaaaaaa" + own + "\"");
    auto format = testing::compiledFormat("Shared " + std::to_string(index), ".x", lines);
    format->optionalCount = 0;
    catalogue.appendFormat(AnchorList::start, std::move(format));
  }
  catalogue.headBufferSize = 65536;
  catalogue.tailBufferSize = 32;
  return catalogue;
}

// Arguments: how many formats, then 1 when the window is each format's first pattern.
void BM_SharedPrefixWindows(benchmark::State& state) {
  FormatCatalogue catalogue =
      sharedPrefixCatalogue(static_cast<int>(state.range(0)), state.range(1) != 0);
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  std::vector<std::uint8_t> file(65536, 'a');
  for (auto _ : state) {
    MemoryByteSource source(file);
    IdentifyResult result = identifyBytes(index, buffers, source, {false});
    if (result.code != IdentifyCode::unknownFormat) state.SkipWithError("a format matched");
  }
}
BENCHMARK(BM_SharedPrefixWindows)
    ->ArgsProduct({{1000, 10000}, {1, 0}})
    ->ArgNames({"formats", "first"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeph
