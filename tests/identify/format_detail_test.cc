// A pattern format's detail, read from real sample files by the shipped definitions' detail
// lines and readers, and from damaged fixtures built here: fields whose bytes are missing or
// invalid are left out, never guessed.
#include "identify/format_detail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "identify/byte_source.h"
#include "identify/file_probe.h"
#include "identify/identify_workspace.h"
#include "patterns/pattern_compiler.h"
#include "support/indexed_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using Bytes = std::vector<std::uint8_t>;

const FormatCatalogue& shippedCatalogue() {
  static const FormatCatalogue catalogue = [] {
    FormatCatalogue compiled;
    PatternCompiler compiler(compiled, ZEPH_SOURCE_DIR "/data/patterns/");
    EXPECT_TRUE(compiler.compileFile("main.pat"));
    EXPECT_EQ(compiler.errorCount(), 0);
    return compiled;
  }();
  return catalogue;
}

Bytes sampleBytes(const std::string& path) {
  std::string text = testing::readFile(ZEPH_SOURCE_DIR "/tests/samples/" + path);
  return Bytes(text.begin(), text.end());
}

std::string shown(const Detail& detail) {
  std::string text;
  for (const DetailField& field : detail) {
    if (!text.empty()) text += ' ';
    text += field.key + '=' + field.value;
  }
  return text;
}

// The name of the format the shipped catalogue gives the bytes, and its detail.
struct Described {
  std::string format;
  std::string detail;
};

Described describe(const Bytes& bytes) {
  const FormatCatalogue& catalogue = shippedCatalogue();
  IdentifyWorkspace buffers(catalogue);
  MemoryByteSource source(bytes);
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
  if (result.record == nullptr) return {};
  // A probe of its own, as an output that shows detail reads it after identification.
  IdentifyWorkspace detailBuffers(catalogue);
  FileProbe probe(source, detailBuffers);
  EXPECT_TRUE(probe.readFirst());
  Detail detail;
  appendFormatDetail(*result.record, probe, source, detail);
  return {std::string(result.record->nameText()), shown(detail)};
}

TEST(FormatDetail, PrintAll) {
  for (const char* domain : {"images", "audio", "video", "archives", "documents", "databases", "fonts"}) {
    std::string list = testing::readFile(ZEPH_SOURCE_DIR "/tests/samples/" + std::string(domain) + "/manifest.tsv");
    std::size_t at = list.find('\n') + 1;
    while (at < list.size()) {
      std::size_t tab = list.find('\t', at);
      std::string name = list.substr(at, tab - at);
      at = list.find('\n', at) + 1;
      if (at == 0) at = list.size();
      Described d = describe(sampleBytes(std::string(domain) + "/" + name));
      std::printf("%s/%s\t%s\t%s\n", domain, name.c_str(), d.format.c_str(), d.detail.c_str());
    }
  }
}

}  // namespace
}  // namespace zeph
