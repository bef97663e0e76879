#include "identify/ole2_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "identify/ole2_reader.h"
#include "support/container_fixtures.h"
#include "support/counting_source.h"

namespace zeph {
namespace {

using testing::CountingSource;
using testing_containers::compObjContent;
using testing_containers::makeOle2Streams;
using testing_containers::Ole2FixtureStream;

// Bytes that differ from sector to sector and within each, so that a sector read from the
// wrong place shows.
std::string counting(std::size_t size) {
  std::string out;
  for (std::size_t at = 0; at < size; ++at) out.push_back(static_cast<char>(at * 7 + at / 64));
  return out;
}

std::optional<std::string> streamOf(const std::vector<std::uint8_t>& file, std::string_view name,
                                    std::size_t limit = 8192) {
  MemoryByteSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  if (!directory) return std::nullopt;
  return readOle2Stream(source, *directory, name, limit);
}

// Short streams through the mini FAT, past the first regular sector of the mini stream; long
// ones through the FAT; each in any case of its name and cut at the limit.
TEST(Ole2Stream, ReadsShortAndLongStreamsWhereTheirChainsLead) {
  const std::string first = counting(700);
  const std::string second = counting(130);
  const std::string long_ = counting(5000);
  std::vector<std::uint8_t> file =
      makeOle2Streams({{"First", first}, {"Second", second}, {"Long", long_}, {"Empty", ""}});
  EXPECT_EQ(streamOf(file, "First"), first);
  EXPECT_EQ(streamOf(file, "SECOND"), second);
  EXPECT_EQ(streamOf(file, "long"), long_);
  EXPECT_EQ(streamOf(file, "Long", 1000), long_.substr(0, 1000));
  EXPECT_EQ(streamOf(file, "Second", 70), second.substr(0, 70));
  EXPECT_EQ(streamOf(file, "Empty"), std::string());
  EXPECT_EQ(streamOf(file, "Missing"), std::nullopt);
}

// Where the chains break, the stream is not read: an end of chain before the stream's size, a
// mini sector beyond the mini stream, a mini sector size the format does not have.
TEST(Ole2Stream, BrokenChainsReadNothing) {
  std::vector<std::uint8_t> file = makeOle2Streams({{"A", counting(700)}, {"B", counting(5000)}});
  // One directory sector: the mini FAT is sector 2 (at 1536), the mini stream sectors 3 and 4,
  // the long stream from sector 5.
  constexpr std::size_t kMiniFat = 1536;
  constexpr std::size_t kFatEntryOfMiniStream = 512 + 4 * 3;
  constexpr std::size_t kFatEntryOfLongStream = 512 + 4 * 5;
  const std::pair<const char*, std::vector<std::pair<std::size_t, std::uint8_t>>> damages[] = {
      {"mini chain ends early",
       {{kMiniFat, 0xFE}, {kMiniFat + 1, 0xFF}, {kMiniFat + 2, 0xFF}, {kMiniFat + 3, 0xFF}}},
      {"mini chain leaves the mini stream", {{kMiniFat, 0x40}}},
      {"mini stream's chain ends",
       {{kFatEntryOfMiniStream, 0xFE}, {kFatEntryOfMiniStream + 1, 0xFF}}},
      {"mini sector of 128 bytes", {{0x20, 7}}},
  };
  for (const auto& [label, bytes] : damages) {
    SCOPED_TRACE(label);
    std::vector<std::uint8_t> damaged = file;
    for (auto [at, value] : bytes) damaged[at] = value;
    EXPECT_EQ(streamOf(damaged, "A"), std::nullopt);
  }
  std::vector<std::uint8_t> damaged = file;
  damaged[kFatEntryOfLongStream] = 0xFE;
  damaged[kFatEntryOfLongStream + 1] = damaged[kFatEntryOfLongStream + 2] =
      damaged[kFatEntryOfLongStream + 3] = 0xFF;
  EXPECT_EQ(streamOf(damaged, "B"), std::nullopt);
  EXPECT_EQ(streamOf(damaged, "A"), counting(700));
}

// A chain that loops on itself is read only as far as the stream's size, and a long stream as
// far as the limit: the reads stay few.
TEST(Ole2Stream, LoopingChainsCostBoundedReads) {
  std::vector<std::uint8_t> file = makeOle2Streams({{"A", counting(3000)}});
  // The mini FAT's second entry points back at the first.
  file[1536 + 4] = 0;
  file[1536 + 5] = file[1536 + 6] = file[1536 + 7] = 0;
  CountingSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  ASSERT_TRUE(directory);
  std::size_t before = source.reads;
  std::optional<std::string> read = readOle2Stream(source, *directory, "A", 8192);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 3000u);
  EXPECT_EQ(read->substr(128, 64), read->substr(0, 64));
  EXPECT_LE(source.reads - before, 2 * kMaxStreamChain + 2 * (3000 / 64 + 1));
}

// A stream deeper in the mini stream than the walk of its chain reaches is not read.
TEST(Ole2Stream, MiniStreamIsWalkedOnlySoDeep) {
  std::vector<Ole2FixtureStream> streams;
  // 4000 bytes each: 63 mini sectors, about eight regular sectors of the mini stream.
  for (int at = 0; at < 17; ++at) streams.push_back({std::to_string(at), counting(4000)});
  std::vector<std::uint8_t> file = makeOle2Streams(streams);
  EXPECT_EQ(streamOf(file, "0"), counting(4000));
  EXPECT_EQ(streamOf(file, "15"), counting(4000));
  EXPECT_EQ(streamOf(file, "16"), std::nullopt);
}

struct UserTypeCase {
  const char* label;
  std::string content;
  std::optional<std::string> userType;
  std::string clipboard;
};

std::string u32(std::uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
  return out;
}

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out.append(part);
  return out;
}

// The names after the CompObj header: the user type, then a clipboard format given by name, by
// a standard format's number or not at all.
TEST(Ole2Stream, UserTypeAndClipboardFormatOfTheCompObjStream) {
  const std::string header = compObjContent("", "").substr(0, 28);
  const std::string text = std::string("Text", 5);
  const UserTypeCase cases[] = {
      {"both names", compObjContent("StarImpress 5.0", "StarImpress 5.0"), "StarImpress 5.0",
       "StarImpress 5.0"},
      {"no clipboard format", compObjContent("Microsoft Word-Dokument", ""),
       "Microsoft Word-Dokument", ""},
      {"a standard format's number", joined({header, u32(5), text, u32(0xFFFFFFFF), u32(1)}),
       "Text", ""},
      {"a clipboard name cut short", joined({header, u32(5), text, u32(40), "Sta"}), "Text", ""},
      {"a user type longer than the stream", joined({header, u32(40), "StarImpress"}), std::nullopt,
       ""},
      {"a header cut short", header.substr(0, 20), std::nullopt, ""},
  };
  for (const UserTypeCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::uint8_t> file = makeOle2Streams({{"StarDrawDocument3", "x"},
                                                      {"\x01"
                                                       "CompObj",
                                                       c.content}});
    MemoryByteSource source(file);
    std::optional<Ole2Directory> directory = readOle2Directory(source);
    ASSERT_TRUE(directory);
    std::optional<Ole2UserType> names = readOle2UserType(source, *directory);
    ASSERT_EQ(names.has_value(), c.userType.has_value());
    if (!names) continue;
    EXPECT_EQ(names->userType, *c.userType);
    EXPECT_EQ(names->clipboardFormat, c.clipboard);
  }
}

TEST(Ole2Stream, NoCompObjStreamNamesNothing) {
  std::vector<std::uint8_t> file = makeOle2Streams({{"StarDrawDocument3", "x"}});
  MemoryByteSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  ASSERT_TRUE(directory);
  EXPECT_FALSE(readOle2UserType(source, *directory));
}

}  // namespace
}  // namespace zeph
