#include "identify/macho_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identify/byte_source.h"
#include "support/shipped_samples.h"

namespace zeph {
namespace {

std::vector<std::uint8_t> sampleBytes(const std::string& name) {
  return testing::sampleBytes("executables/" + name);
}

Detail machODetail(std::span<const std::uint8_t> bytes) {
  MemoryByteSource source(bytes);
  Detail detail;
  appendMachODetail(FileBytes{bytes, {}, bytes.size(), source}, detail);
  return detail;
}

TEST(MachODetail, ThinAndUniversalFiles) {
  EXPECT_EQ(
      machODetail(sampleBytes("hello-macos.o")),
      (Detail{
          {"bits", "64"}, {"endian", "little"}, {"machine", "x86_64"}, {"kind", "relocatable"}}));
  EXPECT_EQ(machODetail(sampleBytes("hello-universal.o")),
            (Detail{{"architectures", "x86_64 aarch64"}}));
}

// A header cut short, or a universal list that runs past the bytes, tells nothing.
TEST(MachODetail, CutHeadersTellNothing) {
  std::vector<std::uint8_t> thin = sampleBytes("hello-macos.o");
  std::vector<std::uint8_t> universal = sampleBytes("hello-universal.o");
  EXPECT_TRUE(machODetail(std::span(thin).first(20)).empty());
  EXPECT_TRUE(machODetail(std::span(universal).first(8 + 20 + 10)).empty());
  // A count no universal file has: the Java class files that share the magic have such counts.
  universal[7] = 50;
  EXPECT_TRUE(machODetail(universal).empty());
}

}  // namespace
}  // namespace zeph
