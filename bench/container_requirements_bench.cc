// The container stage with many user formats: 10,000 and 100,000 formats that each ask for
// 246 bytes within a ZIP member's first 8 KiB, for an OLE2 stream's name, or for a ZIP member's
// name ending, against the same needles written as search windows over the same file, in the
// same run (the machine is shared). One file, which no format takes, so every format is tried.
// Goal: the container formats cost at most twice the windowed ones, per file, at either count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "support/container_fixtures.h"
#include "support/format_fixtures.h"

namespace zeph {
namespace {

enum Kind { memberBytes = 0, streamNames = 1, memberEndings = 2 };

constexpr std::size_t kNeedleLength = 246;
const std::string kTypesMember = "[Content_Types].xml";
// Where a stored member's content begins: its local header, then its name.
const std::size_t kTypesContentAt = 30 + kTypesMember.size();

std::string digits(int number, int width) {
  std::string text = std::to_string(number);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(text.size(), width),
                     '0') +
         text;
}

// Content types that share all but their last bytes, as an Office package's do.
std::string needle(const std::string& tag) {
  std::string prefix = "application/vnd.zeph-bench.document.";
  while (prefix.size() + tag.size() + 9 < kNeedleLength) prefix += "part.";
  prefix.resize(kNeedleLength - tag.size() - 9);
  return prefix + tag + ".main+xml";
}

// 8 KiB of such types, none of them any format's.
std::string typesContent() {
  std::string content;
  for (int line = 0; content.size() < 8000; ++line) {
    content += line % 2 == 0 ? needle("other" + digits(line, 3)) : "<Override PartName=/x/>";
    content += '\n';
  }
  return content;
}

std::string streamName(int number) {
  return "Bench" + digits(number, 6);
}

std::string ending(int number) {
  return ".bench" + digits(number, 6);
}

std::string utf16Hex(const std::string& name) {
  std::string hex;
  char byte[8];
  for (char c : name) {
    std::snprintf(byte, sizeof byte, "%02X 00 ", static_cast<unsigned char>(c));
    hex += byte;
  }
  hex.pop_back();
  return hex;
}

std::vector<std::uint8_t> fileOf(Kind kind) {
  using testing_containers::makeOle2;
  using testing_containers::makeZip;
  if (kind == memberBytes) {
    return makeZip({{kTypesMember, typesContent(), false}, {"word/document.xml", "<w/>", true}});
  }
  if (kind == streamNames) {
    return makeOle2({"BenchOther1", "BenchOther2", "Workbook"}, std::string(16, '\0'));
  }
  std::vector<testing_containers::FixtureMember> members;
  for (int index = 0; index < 16; ++index) {
    members.push_back({"docs/part" + digits(index, 4) + ".bench-other", "x", false});
  }
  return makeZip(members);
}

// The lines of format `number`: the container's signature, then the needle as a requirement or
// as a window over the bytes that hold it.
std::vector<std::string> linesOf(Kind kind, int number, bool container, std::size_t fileSize) {
  if (kind == memberBytes) {
    std::string bytes = needle(digits(number, 8));
    std::string window = std::to_string(kTypesContentAt) + ".." +
                         std::to_string(kTypesContentAt + 7900) + ":" +
                         std::to_string(bytes.size());
    return {"0:4 = \"PK\" 03 04",
            container ? "zip_member = \"" + kTypesMember + "\" 0..7900:\"" + bytes + "\""
                      : window + " = \"" + bytes + "\""};
  }
  if (kind == streamNames) {
    std::string name = streamName(number);
    // The directory sector follows the header and the FAT sector.
    std::string window = "1024..1536:" + std::to_string(2 * name.size());
    return {"0:8 = D0 CF 11 E0 A1 B1 1A E1",
            container ? "ole2_entry = \"" + name + "\"" : window + " = " + utf16Hex(name)};
  }
  std::string end = ending(number);
  std::string window =
      "0.." + std::to_string(fileSize - end.size()) + ":" + std::to_string(end.size());
  return {"0:4 = \"PK\" 03 04",
          container ? "zip_member = \"*" + end + "\"" : window + " = \"" + end + "\""};
}

struct Built {
  std::tuple<int, int, bool> made{-1, 0, false};
  std::unique_ptr<FormatCatalogue> catalogue;
  std::unique_ptr<CatalogueIndex> index;
};

// One catalogue at a time: 100,000 formats take memory.
const CatalogueIndex& indexOf(Kind kind, int formats, bool container, std::size_t fileSize) {
  static Built built;
  std::tuple<int, int, bool> wanted{kind, formats, container};
  if (built.made == wanted) return *built.index;
  built.index.reset();
  built.catalogue = std::make_unique<FormatCatalogue>();
  for (int number = 0; number < formats; ++number) {
    auto format = testing::compiledFormat("Format " + std::to_string(number), ".x",
                                          linesOf(kind, number, container, fileSize));
    // The needle must hold, as a requirement must.
    format->optionalCount = 0;
    testing::addFormat(*built.catalogue, AnchorList::start, std::move(format));
  }
  built.index = std::make_unique<CatalogueIndex>(*built.catalogue);
  built.made = wanted;
  return *built.index;
}

// Arguments: the kind (0 member bytes, 1 stream names, 2 member name endings), the number of
// formats, and 1 for container requirements (0: the same needles as windows).
void BM_ManyContainerFormats(benchmark::State& state) {
  auto kind = static_cast<Kind>(state.range(0));
  std::vector<std::uint8_t> file = fileOf(kind);
  const CatalogueIndex& index =
      indexOf(kind, static_cast<int>(state.range(1)), state.range(2) != 0, file.size());
  IdentifyBuffers buffers(index.catalogue());
  std::string name;
  for (auto _ : state) {
    MemoryByteSource source(file);
    IdentifyResult result = identifyBytes(index, buffers, source);
    benchmark::DoNotOptimize(result);
    if (result.record != nullptr) name = result.record->nameText();
  }
  state.SetLabel(name);
}
// Each container run right after its windowed one, so that the two see the same machine.
void pairedArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"kind", "formats", "container"});
  for (int kind : {0, 1, 2}) {
    for (int formats : {10000, 100000}) {
      for (int container : {0, 1}) benchmark->Args({kind, formats, container});
    }
  }
}
BENCHMARK(BM_ManyContainerFormats)->Apply(pairedArguments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeph
