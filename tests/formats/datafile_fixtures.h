#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "formats/datafile.h"
#include "formats/format_record.h"
#include "support/format_fixtures.h"
#include "support/temp_dir.h"

// Helpers the datafile layout tests share: bytes of a text, a format made from property lines as a
// pattern file would give them (every pattern after the first optional), a datafile saved and
// loaded in a directory of the test's own, and a checksum made anew after bytes were changed.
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

// Saves and loads one datafile in a temporary directory.
class DatafileRoundTrip : public ::testing::Test {
 public:
  static constexpr char kName[] = "zeph.ptt";

  std::string directory() const { return directory_.path() + "/"; }

  std::string save(const FormatCatalogue& catalogue) {
    EXPECT_TRUE(saveDatafile(catalogue, directory(), kName));
    return testing::readFile(directory_.pathOf(kName));
  }

  std::optional<FormatCatalogue> load(const std::string& bytes) {
    directory_.write(kName, bytes);
    return loadDatafile(directory(), kName, true).catalogue;
  }

  testing::TempDir directory_;
};

// Replaces the trailing checksum with the right one for the bytes before it.
inline std::string withChecksum(std::string bytes) {
  std::string content = bytes.substr(0, bytes.size() - kChecksumSize);
  ByteWriter checksum;
  checksum.u32(crc32c(bytesOf(content)));
  return content + checksum.data();
}

}  // namespace zeph
