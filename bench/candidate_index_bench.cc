// Identification per file through the candidate index, at 0, 100, 10,000 and 100,000
// pattern formats compiled from generated pattern files; compiling, saving and loading 100,000
// formats; and the shipped definitions with and without far signatures (ISO 9660 at 32769,
// ext2/3/4 at 1080); and, for comparison, every format tried the tests' reference way. Compare
// the rows of one run with each other, never across machines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/datafile.h"
#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_file.h"
#include "patterns/pattern_compiler.h"
#include "support/reference_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

constexpr int kFiles = 2000;

using Content = std::vector<std::uint8_t>;

std::string hexBytes(std::mt19937& random, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t index = 0; index < count; ++index) {
    std::uint32_t byte = random() % 256;
    text += kDigits[byte / 16];
    text += kDigits[byte % 16];
    text += ' ';
  }
  return text;
}

// A generated definition library: most magic numbers at offset 0, the rest spread over a few
// dozen offsets up to 512; 1 to 3 alternatives; every third format with a trailer at the end and
// every fifth with a second, optional signature.
std::string generatedPatternFile(int count) {
  std::mt19937 random(5);
  std::ostringstream text;
  for (int index = 0; index < count; ++index) {
    text << "[Generated " << index << "]\nextension = .g" << index % 100 << "\n";
    std::uint32_t offset = random() % 4 == 0 ? random() % 40 * 13 : 0;
    std::size_t length = 2 + random() % 7;
    std::size_t alternatives = 1 + random() % 3;
    text << offset << ":" << length << " = ";
    for (std::size_t alternative = 0; alternative < alternatives; ++alternative) {
      text << (alternative == 0 ? "" : "| ") << hexBytes(random, length);
    }
    text << "\n";
    if (index % 5 == 0) text << offset + length << ":2 = " << hexBytes(random, 2) << "\n";
    if (index % 3 == 0) text << "-4:4 = " << hexBytes(random, 4) << "\n";
  }
  return text.str();
}

FormatCatalogue compiled(const testing::TempDir& directory, const std::string& name) {
  FormatCatalogue catalogue;
  PatternCompiler compiler(catalogue, directory.path() + "/");
  compiler.compileFile(name);
  if (compiler.errorCount() != 0) std::abort();
  return catalogue;
}

// The catalogue of `count` generated formats, compiled once per run.
const FormatCatalogue& generatedCatalogue(int count) {
  static std::map<int, std::unique_ptr<FormatCatalogue>> catalogues;
  auto& catalogue = catalogues[count];
  if (!catalogue) {
    testing::TempDir directory;
    directory.write("main.pat", generatedPatternFile(count));
    catalogue = std::make_unique<FormatCatalogue>(compiled(directory, "main.pat"));
  }
  return *catalogue;
}

// Files like a tree of everyday files: sizes mostly in the hundreds of bytes (median about 700),
// text, ELF, PE, ZIP, gzip, PNG and random binary data, and a few large ones.
Content fileContent(int index, std::mt19937& random) {
  std::lognormal_distribution<double> sizes(6.55, 1.0);
  auto size = std::min<std::size_t>(static_cast<std::size_t>(sizes(random)) + 16, 200000);
  Content bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  auto put = [&](std::size_t at, std::string_view magic) {
    for (std::size_t offset = 0; offset < magic.size() && at + offset < size; ++offset) {
      bytes[at + offset] = static_cast<std::uint8_t>(magic[offset]);
    }
  };
  switch (index % 7) {
    case 0:
    case 1:
      for (std::size_t at = 0; at < size; ++at) {
        bytes[at] = static_cast<std::uint8_t>(at % 64 == 63 ? '\n' : 'a' + random() % 26);
      }
      break;
    case 2:
      put(0, std::string_view("\x7F"
                              "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\x01\0\0\0",
                              24));
      break;
    case 3:
      put(0, std::string_view("MZ\x90\0\x03\0\0\0\x04\0", 10));
      put(0x3C, std::string_view("\x80\0\0\0", 4));
      put(0x80, std::string_view("PE\0\0", 4));
      break;
    case 4:
      put(0, std::string_view("PK\x03\x04\x14\0", 6));
      put(size - 22, std::string_view("PK\x05\x06", 4));
      break;
    case 5:
      put(0, (index % 2) != 0 ? std::string_view("\x1F\x8B\x08\0", 4)
                              : std::string_view("\x89PNG\r\n\x1A\n", 8));
      break;
    default:
      break;
  }
  return bytes;
}

class TreeFiles {
 public:
  TreeFiles() {
    std::mt19937 random(9);
    for (int index = 0; index < kFiles; ++index) {
      contents_.push_back(fileContent(index, random));
      paths_.push_back(directory_.write(std::to_string(index) + ".f", contents_.back()));
    }
  }
  const std::vector<std::string>& paths() const { return paths_; }
  const std::vector<Content>& contents() const { return contents_; }

 private:
  testing::TempDir directory_;
  std::vector<std::string> paths_;
  std::vector<Content> contents_;
};

const TreeFiles& treeFiles() {
  static const TreeFiles files;
  return files;
}

// Identifies every tree file from disk through the index.
void identifyTree(benchmark::State& state, const CatalogueIndex& engine,
                  const FormatCatalogue& catalogue) {
  const auto& paths = treeFiles().paths();
  IdentifyBuffers buffers(catalogue);
  for (auto _ : state) {
    for (const std::string& path : paths) {
      benchmark::DoNotOptimize(identifyFile(engine, buffers, path));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}

// The same from memory: the identification's own work, without opening and reading files.
void identifyTreeInMemory(benchmark::State& state, const CatalogueIndex& engine,
                          const FormatCatalogue& catalogue) {
  const auto& contents = treeFiles().contents();
  IdentifyBuffers buffers(catalogue);
  for (auto _ : state) {
    for (const Content& content : contents) {
      MemoryByteSource source(content);
      benchmark::DoNotOptimize(identifyBytes(engine, buffers, source));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(contents.size()));
}

void BM_IdentifyTreeIndexed(benchmark::State& state) {
  const FormatCatalogue& catalogue = generatedCatalogue(static_cast<int>(state.range(0)));
  CatalogueIndex index(catalogue);
  identifyTree(state, index, catalogue);
}
BENCHMARK(BM_IdentifyTreeIndexed)
    ->Arg(0)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_IdentifyInMemoryIndexed(benchmark::State& state) {
  const FormatCatalogue& catalogue = generatedCatalogue(static_cast<int>(state.range(0)));
  CatalogueIndex index(catalogue);
  identifyTreeInMemory(state, index, catalogue);
}
BENCHMARK(BM_IdentifyInMemoryIndexed)
    ->Arg(0)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// What the index saves: the reference way of the tests, every format tried with the whole head at
// hand (its buffers made anew for each file, which costs a little more).
void BM_IdentifyInMemoryEveryFormat(benchmark::State& state) {
  const FormatCatalogue& catalogue = generatedCatalogue(static_cast<int>(state.range(0)));
  const auto& contents = treeFiles().contents();
  for (auto _ : state) {
    for (const Content& content : contents) {
      benchmark::DoNotOptimize(testing::identifyByReference(catalogue, content));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(contents.size()));
}
BENCHMARK(BM_IdentifyInMemoryEveryFormat)
    ->Arg(0)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// 100,000 formats: compile the generated pattern file, save the datafile, load it, index it.
class HundredThousand {
 public:
  HundredThousand() { directory_.write("main.pat", generatedPatternFile(100000)); }
  const testing::TempDir& directory() const { return directory_; }

 private:
  testing::TempDir directory_;
};

const HundredThousand& hundredThousand() {
  static const HundredThousand library;
  return library;
}

void BM_CompileHundredThousand(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(compiled(hundredThousand().directory(), "main.pat"));
}
BENCHMARK(BM_CompileHundredThousand)->Unit(benchmark::kMillisecond);

void BM_SaveHundredThousand(benchmark::State& state) {
  const FormatCatalogue& catalogue = generatedCatalogue(100000);
  const std::string directory = hundredThousand().directory().path() + "/";
  for (auto _ : state) {
    if (!saveDatafile(catalogue, directory, "zeph.ptt")) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveHundredThousand)->Unit(benchmark::kMillisecond);

void BM_LoadHundredThousand(benchmark::State& state) {
  const std::string directory = hundredThousand().directory().path() + "/";
  if (!saveDatafile(generatedCatalogue(100000), directory, "zeph.ptt")) std::abort();
  for (auto _ : state) {
    DatafileLoad load = loadDatafile(directory, "zeph.ptt", false);
    if (!load.catalogue || load.catalogue->formatCount() != 100000) state.SkipWithError("load");
    benchmark::DoNotOptimize(load);
  }
}
BENCHMARK(BM_LoadHundredThousand)->Unit(benchmark::kMillisecond);

void BM_IndexHundredThousand(benchmark::State& state) {
  const FormatCatalogue& catalogue = generatedCatalogue(100000);
  for (auto _ : state) benchmark::DoNotOptimize(CatalogueIndex(catalogue));
}
BENCHMARK(BM_IndexHundredThousand)->Unit(benchmark::kMillisecond);

// The shipped definitions, and the same with ISO 9660 and ext2/3/4 definitions added.
const FormatCatalogue& shippedCatalogue(bool withFarSignatures) {
  static std::map<bool, std::unique_ptr<FormatCatalogue>> catalogues;
  auto& catalogue = catalogues[withFarSignatures];
  if (!catalogue) {
    testing::TempDir directory;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZEPH_SOURCE_DIR) + "/data/patterns")) {
      std::filesystem::copy_file(entry.path(), directory.pathOf(entry.path().filename().string()));
    }
    directory.write("far.pat",
                    "[ISO 9660 disc image]\nextension = .iso\n32769:5 = \"CD001\"\n"
                    "[ext2/3/4 file system]\nextension = .img\n1080:2 = 53 EF\n");
    directory.write("both.pat", "#include \"main.pat\"\n#include \"far.pat\"\n");
    catalogue = std::make_unique<FormatCatalogue>(
        compiled(directory, withFarSignatures ? "both.pat" : "main.pat"));
  }
  return *catalogue;
}

void BM_ShippedDefinitions(benchmark::State& state) {
  const FormatCatalogue& catalogue = shippedCatalogue(state.range(0) != 0);
  CatalogueIndex index(catalogue);
  identifyTree(state, index, catalogue);
  state.counters["headBuffer"] = catalogue.headBufferSize;
}
BENCHMARK(BM_ShippedDefinitions)->ArgName("far")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeph
