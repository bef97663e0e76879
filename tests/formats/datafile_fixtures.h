#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_record.h"
#include "support/format_fixtures.h"

// Helpers the datafile layout tests share: bytes of a text, and a format made from property lines
// as a pattern file would give them, every pattern after the first optional.
namespace zeph {

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::unique_ptr<FormatRecord> compileFormat(std::string_view name,
                                                   const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat(name, ".x", lines, &rejected);
  EXPECT_EQ(rejected, std::vector<std::string>{});
  return format;
}

}  // namespace zeph
