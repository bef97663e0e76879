// The scanner's cost per file and its memory: the peak of heap bytes alive during a scan must
// not grow with the number of files when they are spread over directories, since nothing is
// collected across directories.

#include <benchmark/benchmark.h>
#include <iostream>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "console/console_report.h"
#include "console/console_session.h"
#include "console/scanner.h"
#include "identify/identify_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Heap accounting, switched on only while a scan is measured.
bool counting = false;
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

void noteAllocation(std::size_t size) {
  if (!counting) return;
  liveBytes += size;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
}

void noteRelease(std::size_t size) {
  if (counting && liveBytes >= size) liveBytes -= size;
}

// Every allocation carries its size in front, so releases can be counted without a table.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  noteAllocation(size);
  return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  noteRelease(*static_cast<std::size_t*>(block));
  std::free(block);
}

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// A tree of directories holding 100 small files each, built once per size. Directory k sits at
// the path made of its decimal digits, so no directory has more than ten sub-directories and the
// tree grows in depth and breadth as a real tree does.
// The trees live in temporary directories removed at exit.
fs::path treeWithFiles(int files) {
  static std::vector<std::pair<int, std::unique_ptr<zeph::testing::TempDir>>> built;
  for (const auto& [count, tree] : built) {
    if (count == files) return tree->path();
  }
  auto tree = std::make_unique<zeph::testing::TempDir>();
  fs::path root = tree->path();
  for (int i = 0; i < files; ++i) {
    fs::path directory = root;
    for (char digit : std::to_string(i / 100)) directory /= std::string(1, digit);
    if (i % 100 == 0) fs::create_directories(directory);
    std::string name = std::to_string(i);
    name += ".txt";
    std::ofstream(directory / name) << "line " << i << "\n";
  }
  built.emplace_back(files, std::move(tree));
  return root;
}

void BM_ScanTree(benchmark::State& state) {
  int files = static_cast<int>(state.range(0));
  fs::path saved = fs::current_path();
  fs::current_path(treeWithFiles(files));
  zeph::FormatCatalogue catalogue;
  zeph::CatalogueIndex index(catalogue);
  zeph::IdentifyBuffers buffers(catalogue);
  zeph::ScanOptions options;
  options.recursionDepth = 0;
  NullBuffer nothing;
  std::ostream out(&nothing);
  zeph::ConsoleSession session(options, zeph::ConsoleDevice{&out, false, false, 25, 80, {}, {}});
  const std::vector<std::string> masks{"*"};
  std::size_t peak = 0;
  for (auto _ : state) {
    zeph::ConsoleReport report(session, options, catalogue, std::cerr);
    zeph::Scanner scanner(
        options,
        [&](const zeph::platform::DirectoryHandle& directory, const zeph::FoundFile& file) {
          return zeph::identifyFileIn(index, buffers, directory, file.name);
        },
        report);
    liveBytes = 0;
    peakBytes = 0;
    counting = true;
    scanner.scanMasks("", masks, 1);
    counting = false;
    peak = std::max(peak, peakBytes);
    benchmark::DoNotOptimize(scanner.filesFound());
  }
  fs::current_path(saved);
  state.SetItemsProcessed(state.iterations() * files);
  state.counters["peakHeapBytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_ScanTree)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* pointer) noexcept {
  release(pointer);
}
void operator delete[](void* pointer) noexcept {
  release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  release(pointer);
}
