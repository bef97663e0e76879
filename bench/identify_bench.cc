// Identification speed: whole files through identifyFile, and the pattern matcher against a large
// set of pattern formats.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/identify_file.h"
#include "identify/pattern_matcher.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

constexpr int kGeneratedFiles = 3000;
constexpr int kPatternFormats = 10000;

using Content = std::vector<std::uint8_t>;

// Writes little-endian and grows the vector when needed: putU16(bytes, 2, 0x1234) stores 0x34 at 2
// and 0x12 at 3.
void putU16(Content& bytes, std::size_t offset, std::uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2);
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Low half first, so the 32 bits land little-endian as well.
void putU32(Content& bytes, std::size_t offset, std::uint32_t value) {
  putU16(bytes, offset, static_cast<std::uint16_t>(value));
  putU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// A mix like a program directory: text, binary data, DOS and Windows programs (whose new header
// lies beyond a 128-byte head buffer), ELF files and a few empty files.
Content generatedContent(int index, std::mt19937& random) {
  // Sizes run from 64 to 8,255 bytes. Content starts zeroed, so the program cases leave every byte
  // they don't set at zero.
  std::size_t size = 64 + random() % 8192;
  Content bytes(size);
  switch (index % 6) {
    case 0:  // text with UNIX or DOS line ends
      for (std::size_t offset = 0; offset < size; ++offset) {
        bytes[offset] = static_cast<std::uint8_t>(offset % 60 == 59 ? '\n' : 'a' + random() % 26);
      }
      break;
    case 1:  // binary data
      for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
      break;
    case 2:  // DOS program
      bytes[0] = 'M', bytes[1] = 'Z';
      // DOS header fields: bytes in the last 512-byte page, then the page count, so 1,000 bytes
      // give 488 and 2; 0x08 holds the header size, 4 paragraphs.
      putU16(bytes, 0x02, static_cast<std::uint16_t>(size % 512));
      putU16(bytes, 0x04, static_cast<std::uint16_t>(size / 512 + 1));
      putU16(bytes, 0x08, 4);
      break;
    case 3:  // Windows program with its PE header at 0x80
      // Grows the file to at least 376 bytes so that the PE signature and the fields after it fit.
      bytes.resize(std::max<std::size_t>(size, 0x80 + 248));
      bytes[0] = 'M', bytes[1] = 'Z';
      // 0x3C points to the new header at 0x80; 0x00004550 written little-endian is "PE\0\0".
      putU32(bytes, 0x3C, 0x80);
      putU32(bytes, 0x80, 0x00004550);
      putU16(bytes, 0x80 + 0x14, 0xE0);
      putU32(bytes, 0x80 + 24 + 28, 0x400000);
      putU32(bytes, 0x80 + 24 + 32, 0x1000);
      putU32(bytes, 0x80 + 24 + 92, 16);
      break;
    case 4:  // ELF shared object
      bytes[0] = 0x7F, bytes[1] = 'E', bytes[2] = 'L', bytes[3] = 'F';
      bytes[4] = 1, bytes[5] = 1, bytes[6] = 1;
      // Type 3 marks a shared object, and 0x14 holds the version, 1.
      putU16(bytes, 0x10, 3);
      putU32(bytes, 0x14, 1);
      break;
    default:
      // Only index % 6 == 5 reaches here, so files 5, 65, 125 and so on are empty: 50 of the
      // 3,000.
      if (index % 60 == 5) bytes.clear();
      break;
  }
  return bytes;
}

// A pattern format with a random magic of 2 to 8 bytes near the start and, for every third one,
// a trailer at the end.
std::unique_ptr<FormatRecord> randomFormat(int index, std::mt19937& random) {
  auto format = std::make_unique<FormatRecord>("Format " + std::to_string(index), ".x", 0);
  // Magic of 2 to 8 bytes at offset 0 to 63, so headExtent is at most 71.
  auto length = static_cast<std::uint16_t>(2 + random() % 7);
  auto alternatives = static_cast<std::uint8_t>(1 + random() % 3);
  PatternBody magic(length, alternatives);
  for (auto& byte : magic.bytes()) byte = static_cast<std::uint8_t>(random());
  format->patterns[0].body = std::move(magic);
  format->patterns[0].offset = static_cast<std::int32_t>(random() % 64);
  format->headExtent = static_cast<std::uint32_t>(format->patterns[0].offset + length);
  format->patternCount = 1;
  // Every third format gets a 4-byte trailer, and fillWithFormats files those in the end list.
  if (index % 3 == 0) {
    PatternBody trailer(4, 1);
    for (auto& byte : trailer.bytes()) byte = static_cast<std::uint8_t>(random());
    format->patterns[1].body = std::move(trailer);
    format->patterns[1].offset = -4;
    format->tailExtent = 4;
    format->patternCount = 2;
  }
  return format;
}

void fillWithFormats(FormatCatalogue& catalogue, int count) {
  // The fixed seed makes each call build the same formats, so the two 10,000-format benchmarks see
  // one catalogue.
  std::mt19937 random(7);
  for (int index = 0; index < count; ++index) {
    auto format = randomFormat(index, random);
    AnchorList list = format->tailExtent > 0 ? AnchorList::end : AnchorList::start;
    catalogue.appendFormat(list, std::move(format));
  }
}

// The generated files, written once per run into a temporary directory removed at exit.
class GeneratedFiles {
 public:
  GeneratedFiles() {
    std::mt19937 random(1);
    for (int index = 0; index < kGeneratedFiles; ++index) {
      Content bytes = generatedContent(index, random);
      paths_.push_back(directory_.write("file" + std::to_string(index), bytes));
    }
  }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  testing::TempDir directory_;
  std::vector<std::string> paths_;
};

const GeneratedFiles& generatedFiles() {
  static const GeneratedFiles files;
  return files;
}

void BM_IdentifyGeneratedFiles(benchmark::State& state) {
  const auto& paths = generatedFiles().paths();
  FormatCatalogue catalogue;
  fillWithFormats(catalogue, static_cast<int>(state.range(0)));
  // The index and buffers are built outside the timed loop; the buffers are reused for every file.
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  for (auto _ : state) {
    for (const std::string& path : paths) {
      benchmark::DoNotOptimize(identifyFile(index, buffers, path));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
// Arg 0 times opening and reading files with no formats to try.
BENCHMARK(BM_IdentifyGeneratedFiles)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MatchTenThousandFormats(benchmark::State& state) {
  FormatCatalogue catalogue;
  fillWithFormats(catalogue, kPatternFormats);
  std::mt19937 random(3);
  IdentifyBuffers buffers(catalogue);
  // The buffers are sized for this catalogue and filled once with random bytes, so every iteration
  // matches the same head and tail.
  std::vector<std::uint8_t>& head = buffers.head;
  std::vector<std::uint8_t>& tail = buffers.tail;
  for (auto& byte : head) byte = static_cast<std::uint8_t>(random());
  for (auto& byte : tail) byte = static_cast<std::uint8_t>(random());
  for (auto _ : state) {
    int matches = 0;
    // Walks both lists directly, without the index, so every format is tried; the count keeps the
    // calls from being dropped.
    for (const auto* list : {&catalogue.startList, &catalogue.endList}) {
      for (const auto& format : *list) {
        matches += matchFormat(*format, head, tail) != MatchResult::noMatch;
      }
    }
    benchmark::DoNotOptimize(matches);
  }
  // Every format was appended to one of these two lists, so one iteration is kPatternFormats
  // matches.
  state.SetItemsProcessed(state.iterations() * kPatternFormats);
}
BENCHMARK(BM_MatchTenThousandFormats)->Unit(benchmark::kMicrosecond);

void BM_IdentifyOneFileAgainstTenThousandFormats(benchmark::State& state) {
  FormatCatalogue catalogue;
  fillWithFormats(catalogue, kPatternFormats);
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  const std::string& path = generatedFiles().paths()[1];  // binary data: nothing matches
  for (auto _ : state) benchmark::DoNotOptimize(identifyFile(index, buffers, path));
}
BENCHMARK(BM_IdentifyOneFileAgainstTenThousandFormats)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zeph
