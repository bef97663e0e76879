#pragma once

// What the tests of the detail readers share: the shipped catalogue, compiled once for a test
// binary, the bytes of a sample file, and a detail written on one line. Header-only, as the
// paths are the test binary's (ZEPH_SOURCE_DIR).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/detail_field.h"
#include "patterns/pattern_compiler.h"

namespace zeph::testing {

inline const FormatCatalogue& shippedCatalogue() {
  static const FormatCatalogue catalogue = [] {
    FormatCatalogue compiled;
    PatternCompiler compiler(compiled, ZEPH_SOURCE_DIR "/data/patterns/");
    EXPECT_TRUE(compiler.compileFile("main.pat"));
    EXPECT_EQ(compiler.errorCount(), 0);
    return compiled;
  }();
  return catalogue;
}

// The bytes of tests/samples/`path`.
inline std::vector<std::uint8_t> sampleBytes(const std::string& path) {
  std::ifstream stream(ZEPH_SOURCE_DIR "/tests/samples/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// "key=value" for each field, `separator` between them.
inline std::string shownDetail(const Detail& detail, char separator) {
  std::string text;
  for (const DetailField& field : detail) {
    if (!text.empty()) text += separator;
    text += field.key + '=' + field.value;
  }
  return text;
}

}  // namespace zeph::testing
