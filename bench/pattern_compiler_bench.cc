// Compiling a large generated pattern collection: 10,000 formats with several patterns each,
// spread over main.pat and five included files.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "patterns/pattern_compiler.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

constexpr int kFormats = 10000;
constexpr int kIncludedFiles = 5;
// The five part files of 1,000 formats hold indices 0 to 4,999; the while loop in writeCollection
// appends the other 5,000 to main.pat itself.
constexpr int kFormatsPerIncludedFile = 1000;

// Offsets vary with the index so that formats differ. Index 70, for example, puts its second
// pattern at 14 (8 + 70 % 64), and gets neither an #optional line nor an end pattern, being a
// multiple of neither three nor four.
std::string formatText(int index) {
  std::ostringstream text;
  text << "[Generated format " << index << "]\n";
  text << "extension = .g" << index % 1000 << "\n";
  text << "0:4 = \"G\" " << (index % 2 ? "4E" : "4F") << " 01 02 ; magic\n";
  text << 8 + index % 64 << ":6 = \"v" << index % 10 << "\"-|00 01+\n";
  if (index % 3 == 0) text << "#optional\n";
  text << "16:8 = L\"id" << index % 10 << "\"-\n";
  if (index % 4 == 0) text << "-" << 16 + index % 100 << ":4 = 00 00 \"EN\"\n";
  return text.str();
}

// The generated collection, written once per process and removed at its end.
std::string writeCollection(const testing::TempDir& directory) {
  std::string main = "; generated\n#format_group Generated 11\n";
  // One running index across the part files and main.pat numbers the formats 0 to 9,999 without
  // repeats.
  int index = 0;
  for (int file = 0; file < kIncludedFiles; ++file) {
    std::string name = "part" + std::to_string(file) + ".pat";
    std::string part;
    for (int count = 0; count < kFormatsPerIncludedFile; ++count) part += formatText(index++);
    directory.write(name, part);
    main += "#include \"" + name + "\"\n";
  }
  while (index < kFormats) main += formatText(index++);
  directory.write("main.pat", main);
  return directory.path() + "/";
}

const std::string& collectionDirectory() {
  // The first call builds the collection through these statics, so writing stays out of the timed
  // loop.
  static const testing::TempDir collection;
  static const std::string directory = writeCollection(collection);
  return directory;
}

void compileTenThousandFormats(benchmark::State& state) {
  const std::string& directory = collectionDirectory();
  for (auto _ : state) {
    FormatCatalogue catalogue;
    PatternCompiler compiler(catalogue, directory);
    compiler.compileFile("main.pat");
    // A compile error or a count other than 10,000 means something else was timed, so the run
    // stops and reports an error.
    if (compiler.errorCount() != 0 || catalogue.formatCount() != kFormats) {
      state.SkipWithError("the generated collection did not compile cleanly");
      break;
    }
    benchmark::DoNotOptimize(catalogue.headBufferSize);
  }
  state.SetItemsProcessed(state.iterations() * kFormats);
}
BENCHMARK(compileTenThousandFormats)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeph
