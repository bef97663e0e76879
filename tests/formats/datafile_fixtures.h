#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_record.h"
#include "patterns/property_line.h"

// Helpers the datafile layout tests share: bytes of a text, and a format made from property lines
// as a pattern file would give them, every pattern after the first optional.
namespace zeph {

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::unique_ptr<FormatRecord> compileFormat(std::string_view name,
                                                   const std::vector<std::string>& lines) {
  auto format = std::make_unique<FormatRecord>(name, ".x", 0);
  for (const std::string& line : lines) {
    EXPECT_EQ(parsePropertyLine(*format, line), PropertyResult::accepted) << line;
  }
  format->optionalCount = static_cast<std::uint8_t>(format->patternCount - 1);
  return format;
}

}  // namespace zeph
