/*
 * Measures how long loading a saved datafile of 10,000 generated formats takes, once with source
 * checking on and once with it off. BenchDatafile builds the catalogue a single time: 20 groups,
 * one source entry for main.pat with its last write time, then records from benchRecord spread
 * over the last, end and start lists, and saves it as zeph.ptt. Each iteration loads that file and
 * stops the run with an error when the load fails or the format count differs.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "formats/datafile.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

constexpr int kFormatCount = 10'000;

// Example for index 5: patterns = 3; slot 0 is 9 bytes at 0 and slot 1 is 10 bytes at 16 with two
// alternatives, so headExtent ends at 26; slot 2 is the trailer at -32 when tail is set, otherwise
// 11 bytes at 32, which gives headExtent 43.
std::unique_ptr<FormatRecord> benchRecord(int index, std::uint8_t group, bool tail) {
  auto record = std::make_unique<FormatRecord>("Format " + std::to_string(index), ".f", group);
  // Typical user formats: a magic number at the start, sometimes a second signature with two
  // alternatives, and for end-anchored ones a trailer.
  int patterns = 1 + index % 3;
  for (int slot = 0; slot < patterns; ++slot) {
    PatternRecord& pattern = record->patterns[slot];
    bool atEnd = tail && slot == patterns - 1;
    std::uint16_t length = static_cast<std::uint16_t>(4 + (index + slot) % 8);
    std::uint8_t alternatives = slot == 1 ? 2 : 1;
    pattern.offset = atEnd ? -32 : slot * 16;
    pattern.body = PatternBody(length, alternatives);
    for (std::size_t byte = 0; byte < pattern.body.byteCount(); ++byte) {
      // The bytes depend on the index, so neighbouring formats differ; the cast wraps the products
      // at 256.
      pattern.body.bytes()[byte] = static_cast<std::uint8_t>(index * 31 + byte);
    }
    if (atEnd) {
      record->tailExtent = 32;
    } else {
      record->headExtent = std::max<std::uint32_t>(record->headExtent, pattern.offset + length);
    }
  }
  record->patternCount = static_cast<std::uint8_t>(patterns);
  // Only the first signature is required.
  record->optionalCount = static_cast<std::uint8_t>(patterns - 1);
  return record;
}

// A datafile of 10,000 formats over the three lists, written once into a temporary directory.
class BenchDatafile {
 public:
  BenchDatafile() {
    // Only main.pat is recorded as a source, with 0 as its time when the write time can't be read;
    // this is what the checkSources run compares.
    directory_.write("main.pat", "#include \"more.pat\"\n");
    FormatCatalogue catalogue;
    for (int group = 0; group < 20; ++group) {
      catalogue.findOrAddGroup("Group " + std::to_string(group), static_cast<std::int16_t>(group));
    }
    catalogue.addSourceFile("main.pat",
                            platform::lastWriteTime(directory() + "main.pat").value_or(0));
    for (int index = 0; index < kFormatCount; ++index) {
      auto group = static_cast<std::uint8_t>(index % catalogue.groups.size());
      // The tenth test comes first, so 0, 10 and 20 go to the last list; of 10,000 indexes that is
      // 1,000 last, 2,000 end (multiples of 4 but not of 20) and 7,000 start.
      AnchorList list = index % 10 == 0  ? AnchorList::last
                        : index % 4 == 0 ? AnchorList::end
                                         : AnchorList::start;
      auto record = benchRecord(index, group, list == AnchorList::end);
      record->inLastList = list == AnchorList::last;
      catalogue.appendFormat(list, std::move(record));
    }
    // 256 covers the largest head extent benchRecord gives (32 + 11 = 43), and 32 covers the -32
    // trailer.
    catalogue.headBufferSize = 256;
    catalogue.tailBufferSize = 32;
    ok_ = saveDatafile(catalogue, directory(), "zeph.ptt");
    size_ = ok_ ? std::filesystem::file_size(directory_.pathOf("zeph.ptt")) : 0;
  }

  std::string directory() const { return directory_.path() + "/"; }
  bool ok() const { return ok_; }
  std::uintmax_t size() const { return size_; }

 private:
  testing::TempDir directory_;
  bool ok_ = false;
  std::uintmax_t size_ = 0;
};

void BM_LoadDatafileOf10000Formats(benchmark::State& state) {
  // Static, so the file is written once and shared by both arguments.
  static BenchDatafile datafile;
  if (!datafile.ok()) {
    state.SkipWithError("could not write the datafile");
    return;
  }
  bool checkSources = state.range(0) != 0;
  for (auto _ : state) {
    DatafileLoad load = loadDatafile(datafile.directory(), "zeph.ptt", checkSources);
    if (!load.catalogue || load.catalogue->formatCount() != kFormatCount) {
      state.SkipWithError("the datafile did not load");
      return;
    }
    benchmark::DoNotOptimize(load.catalogue->startList.data());
  }
  // Counts one whole file per load, so the rate is datafile bytes read per second.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(datafile.size()));
  state.counters["fileBytes"] = static_cast<double>(datafile.size());
}
BENCHMARK(BM_LoadDatafileOf10000Formats)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeph
