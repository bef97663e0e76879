/*
 * Tests saveDatafile and loadDatafile against exact byte layouts, round trips and a table of
 * malformed files. DatafileTest gives each test its own temporary directory. Its `load` writes
 * bytes built by datafile_image and calls `loadInto`, which moves an accepted catalogue into a
 * target and keeps the DatafileLoad of a refused one in `refused`. The buffer sizes left in
 * `refused` show whether the header got as far as being taken. Failure cases damage a well-formed
 * image in one place; staleness cases change the times of listed source files and check whether
 * the load is refused.
 */
#include "formats/datafile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "identify/identify_buffers.h"
#include "platform/files.h"
#include "support/catalogue_invariants.h"
#include "support/temp_dir.h"
#include "tests/formats/datafile_image.h"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using datafile_image::BlockImage;
using datafile_image::DatafileImage;
using datafile_image::fileEntry;
using datafile_image::groupEntry;
using datafile_image::PatternImage;
using datafile_image::RecordImage;

// The one datafile name every test saves and loads, inside its own temporary directory.
constexpr char kDatafileName[] = "zeph.ptt";

class DatafileTest : public ::testing::Test {
 protected:
  std::string directory() const { return directory_.path() + "/"; }

  std::string pathOf(const std::string& name) const { return directory_.pathOf(name); }
  void writeFile(const std::string& name, const std::string& bytes) const {
    directory_.write(name, bytes);
  }
  std::string readFile(const std::string& name) const { return testing::readFile(pathOf(name)); }

  // Returns 0 for a missing file, after recording a failed expectation.
  FileTime timeOf(const std::string& name) const {
    std::optional<FileTime> time = platform::lastWriteTime(pathOf(name));
    EXPECT_TRUE(time.has_value());
    return time.value_or(0);
  }

  // Moves a file's modification time by a number of 100 ns ticks (a FILETIME's unit).
  void shiftTime(const std::string& name, std::int64_t ticks) const {
    // One tick is 100 ns, so a shift of 10,000,000 ticks moves the time by one second.
    auto time = fs::last_write_time(pathOf(name));
    fs::last_write_time(pathOf(name), time + std::chrono::nanoseconds(ticks * 100));
  }

  // With `checkSources` false the listed source files' times are not compared, as
  // WithoutTheCheckADamagedFileListOfTheRightSizeLoads shows.
  bool load(const DatafileImage& image, bool checkSources = true) {
    writeFile(kDatafileName, datafile_image::buildDatafile(image));
    return loadInto(catalogue, checkSources);
  }

  // Loads the datafile into `target` when it is accepted; what a refused one handed on stays in
  // `refused`.
  bool loadInto(FormatCatalogue& target, bool checkSources) {
    // The whole DatafileLoad is kept, including the buffer sizes a refused load still hands on.
    // After a success the catalogue is moved out and reset, so `refused.catalogue` is empty either
    // way.
    refused = loadDatafile(directory(), kDatafileName, checkSources);
    if (!refused.catalogue) return false;
    target = std::move(*refused.catalogue);
    refused.catalogue.reset();
    return true;
  }

  std::vector<std::string> entriesOfDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted so that the comparison does not depend on the order the directory is iterated in.
    std::sort(names.begin(), names.end());
    return names;
  }

  FormatCatalogue catalogue;
  DatafileLoad refused;

 private:
  testing::TempDir directory_;
};

// Builds a record with one pattern per entry and every pattern after the first optional. For each
// pattern the head extent grows to the largest offset + length, or the tail extent to the largest
// -offset.
std::unique_ptr<FormatRecord> makeRecord(
    std::string_view name, std::string_view extension, std::uint8_t group,
    std::vector<std::pair<std::int32_t, std::string>> patterns) {
  // Each entry is one pattern; its text holds the alternatives separated by '|'.
  auto record = std::make_unique<FormatRecord>(name, extension, group);
  for (const auto& [offset, text] : patterns) {
    std::vector<std::string> alternatives;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1) {
      alternatives.push_back(text.substr(start, bar - start));
    }
    alternatives.push_back(text.substr(start));
    // Every alternative copies this many bytes, taken from the first one. So "7a|9a" gives length
    // 2, two alternatives and the body bytes "7a9a".
    auto length = static_cast<std::uint16_t>(alternatives[0].size());
    // The post-increment picks the next free slot and counts it in the same step.
    PatternRecord& slot = record->patterns[record->patternCount++];
    slot.offset = offset;
    slot.body = PatternBody(length, static_cast<std::uint8_t>(alternatives.size()));
    for (std::size_t index = 0; index < alternatives.size(); ++index) {
      std::copy_n(alternatives[index].begin(), length, slot.body.bytes().begin() + index * length);
    }
    if (offset >= 0) {
      // Worked numbers: offsets 0 and 4 with lengths 4 and 2 give headExtent max(4, 6) = 6, and an
      // offset of -4 gives tailExtent 4.
      record->headExtent = std::max<std::uint32_t>(record->headExtent, offset + length);
    } else {
      record->tailExtent = std::max<std::uint16_t>(record->tailExtent, -offset);
    }
  }
  record->optionalCount = static_cast<std::uint8_t>(record->patternCount - 1);
  return record;
}

// Compares every field and every pattern slot; an empty slot is checked for being empty and
// nothing more.
void expectSameRecord(const FormatRecord& loaded, const FormatRecord& original) {
  SCOPED_TRACE(std::string(original.nameText()));
  EXPECT_EQ(loaded.name, original.name);
  EXPECT_EQ(loaded.extension, original.extension);
  EXPECT_EQ(loaded.headExtent, original.headExtent);
  EXPECT_EQ(loaded.tailExtent, original.tailExtent);
  EXPECT_EQ(loaded.patternCount, original.patternCount);
  EXPECT_EQ(loaded.optionalCount, original.optionalCount);
  EXPECT_EQ(loaded.group, original.group);
  EXPECT_EQ(loaded.inLastList, original.inLastList);
  for (int slot = 0; slot < kMaxPatterns; ++slot) {
    const PatternRecord& got = loaded.patterns[slot];
    const PatternRecord& want = original.patterns[slot];
    // ASSERT stops the comparison at the first slot whose emptiness differs, before its offset and
    // bytes are read.
    ASSERT_EQ(got.body.empty(), want.body.empty()) << "slot " << slot;
    if (want.body.empty()) continue;
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.body.length(), want.body.length());
    EXPECT_EQ(got.body.alternativeCount(), want.body.alternativeCount());
    EXPECT_TRUE(std::equal(got.body.bytes().begin(), got.body.bytes().end(),
                           want.body.bytes().begin(), want.body.bytes().end()));
  }
}

// Low byte first, the order the datafile stores source file times in.
std::string littleEndian64(std::uint64_t value) {
  std::string bytes;
  for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// The 114 bytes are: header 32, one file entry of 9 + 8 = 17, the group count 1, block header 8,
// record header 47, and a pattern entry of 7 + 2.
TEST_F(DatafileTest, SmallCatalogueIsSavedAsTheDocumented114Bytes) {
  writeFile("main.pat", "Foo\n0:2 = \"AB\"\n");
  // Taken from the file itself, so the loader's check of sources finds the time unchanged and
  // accepts the file.
  FileTime patternTime = timeOf("main.pat");
  catalogue.addSourceFile("main.pat", patternTime);
  auto record = makeRecord("Foo", ".foo", 0, {{0, "AB"}});
  catalogue.appendFormat(AnchorList::start, std::move(record));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;

  ASSERT_TRUE(saveDatafile(catalogue, directory(), kDatafileName));

  std::string expected("ZEPHDATA", 8);
  // Version 0x00010003, the one a catalogue without MIME types, searched offsets or requirements
  // is saved with.
  expected += std::string("\x03\x00\x01\x00", 4);  // version
  expected += std::string("\x01\x00\x00\x00", 4);  // fileCount
  expected += std::string("\x80\x00\x00\x00", 4);  // headBufferSize
  expected += std::string("\x20\x00\x00\x00", 4);  // tailBufferSize
  expected += std::string("\x01\x00\x00\x00", 4);  // blockCount
  expected += std::string("\x11\x00\x00\x00", 4);  // fileListSize
  expected += std::string("\x08main.pat", 9);
  expected += littleEndian64(patternTime);
  expected += std::string(1, '\0');  // no extra groups
  expected += "strt";
  expected += std::string("\x01\x00\x00\x00", 4);
  expected += std::string("Foo") + std::string(29, '\0');
  expected += std::string(".foo") + std::string(4, '\0');
  // Head extent 2, tail extent 0, pattern count 1, optional count 0, group 0.
  expected += std::string("\x02\x00\x00\x00\x01\x00\x00", 7);  // extents, counts, group
  // Offset 0 as four bytes, length 2, one alternative, then the body.
  expected += std::string(
      "\x00\x00\x00\x00\x02\x00\x01"
      "AB",
      9);
  ASSERT_EQ(expected.size(), 114u);
  EXPECT_EQ(readFile(kDatafileName), expected);

  FormatCatalogue loaded;
  ASSERT_TRUE(loadInto(loaded, true));
  ASSERT_EQ(loaded.startList.size(), 1u);
  expectSameRecord(*loaded.startList[0], *catalogue.startList[0]);
}

// Covers groups with negative and large attributes, multi-alternative bodies, a far head offset of
// 60000, the deepest tail offset of -65535, last-list records anchored at either end, and buffer
// sizes of 65536, the largest the loader accepts.
TEST_F(DatafileTest, RoundTripKeepsRecordsOrderGroupsAndBufferSizes) {
  FormatCatalogue original;
  original.findOrAddGroup("Images", 14);
  original.findOrAddGroup("Archives", -3);
  original.findOrAddGroup("Sounds", 0x1F);
  original.appendFormat(AnchorList::start,
                        makeRecord("Gif", ".gif", 2, {{0, "GIF8"}, {4, "7a|9a"}}));
  original.appendFormat(AnchorList::start, makeRecord("Zip", ".zip", 3, {{0, "PK"}}));
  original.appendFormat(AnchorList::start, makeRecord("Far", "", 0, {{60000, "x|y|z"}}));
  original.appendFormat(AnchorList::end,
                        makeRecord("Trailer", ".t", 4, {{-4, "TAIL|tail"}, {0, "H"}}));
  original.appendFormat(AnchorList::end, makeRecord("Deep", ".d", 1, {{-65535, "\x01\x02"}}));
  auto last = makeRecord("Catch", ".c", 2, {{0, "C"}, {1, "D"}, {2, "E"}, {-3, "Z"}});
  // Lowered from the 3 makeRecord sets, so a value other than patternCount - 1 must survive the
  // round trip too.
  last->optionalCount = 2;
  last->inLastList = true;
  original.appendFormat(AnchorList::last, std::move(last));
  auto lastStart = makeRecord("Later", ".l", 0, {{8, "abcdefgh"}});
  lastStart->inLastList = true;
  original.appendFormat(AnchorList::last, std::move(lastStart));
  original.headBufferSize = 65536;
  original.tailBufferSize = 65536;
  writeFile("main.pat", "x");
  writeFile("inc.pat", "y");
  original.addSourceFile("main.pat", timeOf("main.pat"));
  original.addSourceFile("inc.pat", timeOf("inc.pat"));
  ASSERT_EQ(findInvariantViolation(original), "");

  ASSERT_TRUE(saveDatafile(original, directory(), kDatafileName));
  ASSERT_TRUE(loadInto(catalogue, true));

  EXPECT_EQ(findInvariantViolation(catalogue), "");
  // A load keeps no source file list, even when it checked that list.
  EXPECT_TRUE(catalogue.sourceFiles.empty());
  EXPECT_EQ(catalogue.headBufferSize, 65536u);
  EXPECT_EQ(catalogue.tailBufferSize, 65536u);
  // Group indexes match one for one; the table holds two groups before any are added, which is why
  // WellFormedFileLoadsIntoTheTaggedLists finds its first added group at index 2.
  ASSERT_EQ(catalogue.groups.size(), original.groups.size());
  for (std::size_t index = 0; index < original.groups.size(); ++index) {
    EXPECT_EQ(catalogue.groups[index].name, original.groups[index].name);
    EXPECT_EQ(catalogue.groups[index].attribute, original.groups[index].attribute);
  }
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    ASSERT_EQ(catalogue.list(list).size(), original.list(list).size());
    for (std::size_t index = 0; index < original.list(list).size(); ++index) {
      expectSameRecord(*catalogue.list(list)[index], *original.list(list)[index]);
    }
  }
}

TEST_F(DatafileTest, EmptyCatalogueIsSavedWithoutBlocks) {
  ASSERT_TRUE(saveDatafile(catalogue, directory(), kDatafileName));
  std::string bytes = readFile(kDatafileName);
  // With no files, groups or formats only the header and the zero group count remain.
  ASSERT_EQ(bytes.size(), kDatafileHeaderSize + 1);
  EXPECT_EQ(bytes.substr(24, 4), std::string(4, '\0'));  // blockCount
  EXPECT_EQ(bytes.back(), '\0');                         // no extra groups
}

// Blocks are written for the non-empty lists only, always "strt" before "end " before "last".
TEST_F(DatafileTest, BlocksAreWrittenInListOrderForNonEmptyListsOnly) {
  struct Case {
    std::size_t start, end, last;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      {1, 1, 1, {"strt", "end ", "last"}},
      {0, 2, 1, {"end ", "last"}},
      {2, 0, 1, {"strt", "last"}},
      {0, 1, 0, {"end "}},
  };
  for (const Case& c : cases) {
    FormatCatalogue saved;
    // Filled last list first, so that the writer's order cannot come from the filling order.
    for (std::size_t i = 0; i < c.last; ++i) {
      auto record = makeRecord("L", ".l", 0, {{0, "l"}});
      record->inLastList = true;
      saved.appendFormat(AnchorList::last, std::move(record));
    }
    for (std::size_t i = 0; i < c.end; ++i) {
      saved.appendFormat(AnchorList::end, makeRecord("E", ".e", 0, {{-1, "e"}}));
    }
    for (std::size_t i = 0; i < c.start; ++i) {
      saved.appendFormat(AnchorList::start, makeRecord("S", ".s", 0, {{0, "s"}}));
    }
    ASSERT_TRUE(saveDatafile(saved, directory(), kDatafileName));
    std::string bytes = readFile(kDatafileName);
    SCOPED_TRACE(bytes.size());
    // Block counts here stay below 256, so the low byte at offset 24 is the whole count.
    EXPECT_EQ(static_cast<unsigned char>(bytes[24]), c.tags.size());  // blockCount
    // Every record here is a header and one entry of one byte.
    constexpr std::size_t kRecordSize = kRecordHeaderSize + kPatternEntryHeaderSize + 1;
    std::vector<std::string> tags;
    std::vector<std::size_t> counts;
    // Starts right after the group count byte, since these catalogues list no files and add no
    // groups. Each block is skipped by its record count, which works only because every record has
    // the same size.
    for (std::size_t at = kDatafileHeaderSize + 1; at + kBlockHeaderSize <= bytes.size();) {
      tags.push_back(bytes.substr(at, 4));
      counts.push_back(static_cast<unsigned char>(bytes[at + 4]));
      at += kBlockHeaderSize + counts.back() * kRecordSize;
    }
    EXPECT_EQ(tags, c.tags);
    std::vector<std::size_t> expectedCounts;
    for (std::size_t count : {c.start, c.end, c.last}) {
      if (count != 0) expectedCounts.push_back(count);
    }
    EXPECT_EQ(counts, expectedCounts);
  }
}

// The files are added out of name order, and the file list comes out sorted by name: a.pat, b.pat,
// main.pat.
TEST_F(DatafileTest, SourceFilesAreWrittenInNameOrderWithTheirSize) {
  catalogue.addSourceFile("b.pat", 0x0102030405060708);
  catalogue.addSourceFile("main.pat", 1);
  catalogue.addSourceFile("a.pat", 2);
  ASSERT_TRUE(saveDatafile(catalogue, directory(), kDatafileName));
  std::string bytes = readFile(kDatafileName);
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x03\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(28, 4), std::string("\x2D\x00\x00\x00", 4));  // 3 x 9 + 5 + 5 + 8
  EXPECT_EQ(bytes.substr(32, 6), std::string("\x05"
                                             "a.pat",
                                             6));
  // a.pat's entry takes 1 + 5 + 8 = 14 bytes, from 32 to 46, so b.pat starts at 46. Its time comes
  // low byte first.
  EXPECT_EQ(bytes.substr(46, 14), std::string("\x05"
                                              "b.pat\x08\x07\x06\x05\x04\x03\x02\x01",
                                              14));
  EXPECT_EQ(bytes.substr(60, 9), std::string("\x08main.pat", 9));
}

// The group table follows the header directly here, since no files are listed; it opens with the
// count byte 2.
TEST_F(DatafileTest, GroupEntriesAreNameZeroFilledAfterItsTerminatorThenAttribute) {
  catalogue.findOrAddGroup("Images", 0x0102);
  catalogue.findOrAddGroup(std::string("Arc\0hives", 10), -2);
  ASSERT_TRUE(saveDatafile(catalogue, directory(), kDatafileName));
  std::string bytes = readFile(kDatafileName);
  std::string expected(1, '\x02');
  expected += std::string("Images") + std::string(26, '\0') + std::string("\x02\x01", 2);
  // The name stops at its embedded NUL, so only "Arc" is written, and the attribute -2 is stored
  // as FE FF.
  expected += std::string("Arc") + std::string(29, '\0') + std::string("\xFE\xFF", 2);
  EXPECT_EQ(bytes.substr(kDatafileHeaderSize), expected);
}

TEST_F(DatafileTest, UnrepresentableFileNameRefusesTheSaveAndKeepsTheOldDatafile) {
  // A 256-character name cannot fit the one-byte length, an empty one and one holding a NUL are
  // refused as well, and 255 characters is the longest accepted.
  for (const std::string& badName :
       {std::string(256, 'n'), std::string(), std::string("a\0b.pat", 7)}) {
    SCOPED_TRACE(badName.size());
    writeFile(kDatafileName, "previous");
    FormatCatalogue withBadName;
    withBadName.addSourceFile("main.pat", 1);
    withBadName.addSourceFile(badName, 1);
    EXPECT_FALSE(saveDatafile(withBadName, directory(), kDatafileName));
    EXPECT_EQ(readFile(kDatafileName), "previous");
    // The refused save leaves no temporary file beside the untouched old datafile.
    EXPECT_EQ(entriesOfDirectory(), std::vector<std::string>{kDatafileName});
  }
  catalogue.addSourceFile(std::string(255, 'n'), 1);
  EXPECT_TRUE(saveDatafile(catalogue, directory(), kDatafileName));
}

TEST_F(DatafileTest, FailedWriteLeavesNoTemporaryFileBehind) {
  // A directory in the datafile's place makes the final rename fail after every byte was written.
  fs::create_directory(pathOf(kDatafileName));
  catalogue.appendFormat(AnchorList::start, makeRecord("Foo", ".foo", 0, {{0, "AB"}}));
  EXPECT_FALSE(saveDatafile(catalogue, directory(), kDatafileName));
  // Only the directory standing in the datafile's place remains, and it is still a directory.
  EXPECT_EQ(entriesOfDirectory(), std::vector<std::string>{kDatafileName});
  EXPECT_TRUE(fs::is_directory(pathOf(kDatafileName)));
}

TEST_F(DatafileTest, SaveIntoAMissingDirectoryFails) {
  EXPECT_FALSE(saveDatafile(catalogue, directory() + "missing/", kDatafileName));
}

// What a failed load leaves behind.
// What a refused datafile hands on to the compile that follows.
enum class Leaves { nothing, bufferSizes };

// `checkSources` defaults to true; only cases that must be refused even without the source check
// turn it off.
struct FailureCase {
  const char* what;
  std::function<void(DatafileImage&)> damage;
  Leaves leaves;
  bool checkSources = true;
};

// Buffer sizes of 256 and 64 differ from zero, so a refused load that hands them on can be told
// apart from one that does not. The tail record uses group 2, the added "Images" entry; its body
// "ABCD" is two 2-byte alternatives at offset -4, which gives tail extent 4.
DatafileImage wellFormedImage() {
  DatafileImage image;
  image.headBufferSize = 256;
  image.tailBufferSize = 64;
  image.groups = {groupEntry("Images", 14)};
  RecordImage tail;
  tail.name = "Tail";
  tail.headExtent = 0;
  tail.tailExtent = 4;
  tail.group = 2;
  tail.patterns = {PatternImage{-4, 2, 2, "ABCD"}};
  image.blocks = {BlockImage{}, BlockImage{0x20646E65, std::nullopt, {tail}}};
  return image;
}

// The default record in the first block, which is start-anchored.
RecordImage& firstRecord(DatafileImage& image) {
  return image.blocks[0].records[0];
}

// Thirty-two non-NUL bytes fill a name field and leave no terminator.
std::string nameWithoutTerminator() {
  return std::string(32, 'n');
}

class DatafileFailureTest : public DatafileTest,
                            public ::testing::WithParamInterface<FailureCase> {};

// Every case must be refused and add no format to the catalogue. The handed-on buffer sizes are
// then either both zero or the image's 256 and 64, as the case states.
TEST_P(DatafileFailureTest, IsRefusedCleanly) {
  const FailureCase& failure = GetParam();
  DatafileImage image = wellFormedImage();
  failure.damage(image);

  EXPECT_FALSE(load(image, failure.checkSources));

  EXPECT_FALSE(refused.catalogue.has_value());
  EXPECT_EQ(catalogue.formatCount(), 0u);
  switch (failure.leaves) {
    case Leaves::nothing:
      EXPECT_EQ(refused.headBufferSize, 0u);
      EXPECT_EQ(refused.tailBufferSize, 0u);
      break;
    case Leaves::bufferSizes:
      EXPECT_EQ(refused.headBufferSize, 256u);
      EXPECT_EQ(refused.tailBufferSize, 64u);
      break;
  }
}

// Cases marked `bufferSizes` are refused after the header was taken, in the file list or group
// table. Those marked `nothing` are refused from the header alone or while the records are read.
const FailureCase kFailureCases[] = {
    {"WrongMagic", [](DatafileImage& i) { i.magic = "ZEPHDATB"; }, Leaves::nothing},
    {"WrongVersion", [](DatafileImage& i) { i.version = 0x00010002; }, Leaves::nothing},
    {"HeadBufferSizeAbove65536", [](DatafileImage& i) { i.headBufferSize = 65537; },
     Leaves::nothing},
    {"TailBufferSizeAbove65536", [](DatafileImage& i) { i.tailBufferSize = 0xFFFFFFFF; },
     Leaves::nothing},
    {"FileNameShorterThanItsLength",
     [](DatafileImage& i) {
       // The length byte claims 200 name bytes where 8 follow, while the list size of 17 matches
       // the entry actually written.
       i.files = {fileEntry("main.pat", 0, 200)};
       i.fileListSize = 17;
     },
     Leaves::bufferSizes},
    // A list of 9 bytes cannot hold one entry: refused from the header alone.
    {"FileNameOfLengthZero", [](DatafileImage& i) { i.files = {fileEntry("", 0)}; },
     Leaves::nothing},
    {"FileNameWithNul",
     [](DatafileImage& i) { i.files = {fileEntry(std::string("main.pat\0x", 10), 0)}; },
     Leaves::bufferSizes},
    {"FileListSizeDisagreesWithEntries",
     [](DatafileImage& i) {
       // One entry of 9 + 8 = 17 bytes against a stated list size of 16.
       i.files = {fileEntry("gone.pat", 0)};
       i.fileListSize = 16;
     },
     Leaves::bufferSizes},
    {"FileCountFarAboveTheList",
     [](DatafileImage& i) {
       // A count this large can never fit the list's stated size, so it is refused before the
       // buffer sizes are handed on.
       i.files = {fileEntry("gone.pat", 0)};
       i.fileCount = 0xFFFFFFFF;
     },
     Leaves::nothing},
    {"FileCountBelowTheEntries",
     [](DatafileImage& i) {
       // Two entries are written but only one is counted, so the list's size holds bytes the count
       // leaves unread.
       i.files = {fileEntry("gone.pat", 0), fileEntry("also-gone.pat", 0)};
       i.fileCount = 1;
     },
     Leaves::bufferSizes},
    {"FileListSizeBeyondTheFile", [](DatafileImage& i) { i.fileListSize = 0xFFFFFFF0; },
     Leaves::nothing, false},
    {"GroupCountAbove254", [](DatafileImage& i) { i.groups.assign(255, groupEntry("G", 1)); },
     Leaves::bufferSizes},
    {"GroupCountBeyondTheFile", [](DatafileImage& i) { i.groupCount = 200; }, Leaves::bufferSizes},
    {"GroupNameWithoutTerminator",
     [](DatafileImage& i) { i.groups[0].rawName = nameWithoutTerminator(); }, Leaves::bufferSizes},
    {"UnknownBlockTag", [](DatafileImage& i) { i.blocks[1].tag = 0x20646E66; }, Leaves::nothing},
    {"BlockCountAboveTheBlocks", [](DatafileImage& i) { i.blockCount = 3; }, Leaves::nothing},
    {"RecordCountFarAboveTheFile", [](DatafileImage& i) { i.blocks[0].count = 0xFFFFFFFF; },
     Leaves::nothing},
    {"RecordCountOneAboveTheRecords", [](DatafileImage& i) { i.blocks[1].count = 2; },
     Leaves::nothing},
    {"RecordHeaderCutShort",
     [](DatafileImage& i) {
       // The end block goes, and the one remaining block counts one record but is followed by only
       // 46 bytes, one short of a record header.
       i.blocks.pop_back();
       i.blocks[0].count = 1;
       i.blocks[0].records.clear();
       i.trailing = std::string(kRecordHeaderSize - 1, 'r');
     },
     Leaves::nothing},
    {"PatternCountZero",
     [](DatafileImage& i) {
       // Both the count and the patterns go, so the record header is all that remains.
       firstRecord(i).patternCount = 0;
       firstRecord(i).patterns.clear();
     },
     Leaves::nothing},
    {"PatternCountNine",
     [](DatafileImage& i) { firstRecord(i).patterns.assign(9, PatternImage{}); }, Leaves::nothing},
    {"PatternCountAboveThePatterns", [](DatafileImage& i) { firstRecord(i).patternCount = 2; },
     Leaves::nothing},
    {"PatternLengthZero",
     [](DatafileImage& i) {
       // Length 0 with one alternative, and no body bytes.
       firstRecord(i).patterns[0] = PatternImage{0, 0, 1, ""};
     },
     Leaves::nothing},
    {"PatternWithoutAlternatives",
     [](DatafileImage& i) {
       // Length 2 with zero alternatives, so the body takes no bytes.
       firstRecord(i).patterns[0] = PatternImage{0, 2, 0, ""};
     },
     Leaves::nothing},
    {"PatternBodyPastTheEnd",
     [](DatafileImage& i) {
       // Two hundred alternatives of 2 bytes need 400 body bytes, and with the end block removed
       // only "AB" follows.
       i.blocks.pop_back();
       firstRecord(i).patterns[0] = PatternImage{0, 2, 200, "AB"};
     },
     Leaves::nothing},
    {"HeadExtentAboveHeadBufferSize",
     [](DatafileImage& i) {
       // Offset 298 plus length 2 reaches exactly 300, so the pattern stays within its extent and
       // only the head buffer size of 256 is exceeded.
       firstRecord(i).headExtent = 300;
       firstRecord(i).patterns[0].offset = 298;
     },
     Leaves::nothing},
    {"TailExtentAboveTailBufferSize",
     [](DatafileImage& i) {
       // The offset moves with the extent, so only the tail buffer size of 64 is exceeded.
       i.blocks[1].records[0].tailExtent = 65;
       i.blocks[1].records[0].patterns[0].offset = -65;
     },
     Leaves::nothing},
    {"PatternBeyondHeadExtent", [](DatafileImage& i) { firstRecord(i).headExtent = 1; },
     Leaves::nothing},
    {"NegativeOffsetBeyondTailExtent",
     [](DatafileImage& i) { i.blocks[1].records[0].patterns[0].offset = -5; }, Leaves::nothing},
    {"StartRecordWithATail", [](DatafileImage& i) { firstRecord(i).tailExtent = 4; },
     Leaves::nothing},
    {"EndRecordWithoutATail", [](DatafileImage& i) { i.blocks[1].records[0] = RecordImage{}; },
     Leaves::nothing},
    {"GroupOutsideTheTable", [](DatafileImage& i) { firstRecord(i).group = 3; }, Leaves::nothing},
    {"OptionalCountNotBelowPatternCount",
     [](DatafileImage& i) { firstRecord(i).optionalCount = 1; }, Leaves::nothing},
    {"FormatNameWithoutTerminator",
     [](DatafileImage& i) { firstRecord(i).rawName = nameWithoutTerminator(); }, Leaves::nothing},
    {"TrailingBytes", [](DatafileImage& i) { i.trailing = "x"; }, Leaves::nothing},
    {"EmptyBlockAfterTheCountedBlocks",
     [](DatafileImage& i) { i.trailing = std::string("strt\0\0\0\0", 8); }, Leaves::nothing},
};

// Each instance is named by its case's `what`, which shows in the test's name.
INSTANTIATE_TEST_SUITE_P(Malformed, DatafileFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(DatafileTest, TruncatedHeaderHandsOnNoBufferSizes) {
  std::string bytes = datafile_image::buildDatafile(wellFormedImage());
  // Every size here cuts the file within its 32-byte header, so no buffer sizes are handed on.
  for (std::size_t size : {0, 8, 12, 31}) {
    SCOPED_TRACE(size);
    writeFile(kDatafileName, bytes.substr(0, size));
    EXPECT_FALSE(loadInto(catalogue, true));
    EXPECT_EQ(refused.headBufferSize, 0u);
    EXPECT_EQ(refused.tailBufferSize, 0u);
  }
}

// Every prefix of a valid file is refused and leaves `fresh` without formats, while the full file
// loads; the cut is therefore the only cause of each refusal.
TEST_F(DatafileTest, EveryTruncationOfAWellFormedFileIsRefused) {
  std::string bytes = datafile_image::buildDatafile(wellFormedImage());
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    writeFile(kDatafileName, bytes.substr(0, size));
    FormatCatalogue fresh;
    EXPECT_FALSE(loadInto(fresh, true));
    EXPECT_EQ(fresh.formatCount(), 0u);
  }
  writeFile(kDatafileName, bytes);
  EXPECT_TRUE(loadInto(catalogue, true));
}

// Bytes this process has read through read(2) so far, as the kernel counts them.
std::optional<std::uint64_t> bytesReadSoFar() {
  // Reads the `rchar` line of /proc/self/io. Where that file cannot be read the result is nullopt
  // and the read-count check below is skipped.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

// The file starts with `head`, and resize_file pads or cuts it to `size`. Beyond the size limit,
// or with another magic, the load must refuse after reading little more than the header. Trailing
// zeros within the limit are only found where the blocks end.
TEST_F(DatafileTest, FileLargerOrSmallerThanItsHeaderExplainsIsRefusedUnread) {
  const std::string good = datafile_image::buildDatafile(wellFormedImage());
  struct Case {
    const char* what;
    std::string head;    // the start of the file
    std::uint64_t size;  // the file's length, with a hole after `head`
    bool loads;
    bool readWhole;  // whether the loader must read past the header to decide
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  const Case cases[] = {
      {"as written", good, good.size(), true, true},
      {"one byte more", good, good.size() + 1, false, true},  // refused where the blocks end
      {"at the size limit", good, kMaxDatafileSize, false, true},
      {"one byte over the limit", good, kMaxDatafileSize + 1, false, false},
      {"a gigabyte", good, std::uint64_t{1} << 30, false, false},
      {"shorter than its file list", good, kDatafileHeaderSize + 8, false, false},
      {"another magic", badMagic, kMaxDatafileSize, false, false},
  };
  for (const Case& c : cases) {
    writeFile(kDatafileName, c.head.substr(0, std::min<std::uint64_t>(c.size, c.head.size())));
    // Extending a file fills it with zero bytes, so a gigabyte of size costs no gigabyte of
    // writing.
    fs::resize_file(pathOf(kDatafileName), c.size);
    FormatCatalogue fresh;
    std::optional<std::uint64_t> before = bytesReadSoFar();
    EXPECT_EQ(loadInto(fresh, false), c.loads) << c.what;
    std::optional<std::uint64_t> after = bytesReadSoFar();
    // Checked only for cases that must be decided from the header, where one more page read means
    // the loader went on into the file's contents.
    if (!c.readWhole && before && after) {
      // Reading /proc/self/io itself costs a few hundred bytes; the files here are megabytes.
      EXPECT_LT(*after - *before, 4096u) << c.what << ": read past the header";
    }
  }
}

TEST_F(DatafileTest, MissingDatafileHandsOnNoBufferSizes) {
  // With no datafile at all the load is refused with zero buffer sizes handed on.
  EXPECT_FALSE(loadInto(catalogue, true));
  EXPECT_EQ(refused.headBufferSize, 0u);
  EXPECT_EQ(refused.tailBufferSize, 0u);
}

TEST_F(DatafileTest, WellFormedFileLoadsIntoTheTaggedLists) {
  ASSERT_TRUE(load(wellFormedImage()));
  EXPECT_EQ(findInvariantViolation(catalogue), "");
  ASSERT_EQ(catalogue.startList.size(), 1u);
  ASSERT_EQ(catalogue.endList.size(), 1u);
  EXPECT_TRUE(catalogue.lastList.empty());
  EXPECT_EQ(catalogue.startList[0]->nameText(), "Foo");
  EXPECT_EQ(catalogue.startList[0]->extensionText(), ".foo");
  const PatternRecord& tail = catalogue.endList[0]->patterns[0];
  EXPECT_EQ(tail.offset, -4);
  EXPECT_EQ(tail.body.alternativeCount(), 2);
  // Alternative 1 is the second half of the tail's "ABCD" body.
  EXPECT_EQ(std::string(tail.body.alternative(1).begin(), tail.body.alternative(1).end()), "CD");
  ASSERT_EQ(catalogue.groups.size(), 3u);
  // Index 2, after the two groups present before any are added.
  EXPECT_EQ(catalogue.groups[2].nameText(), "Images");
  EXPECT_EQ(catalogue.groups[2].attribute, 14);
  EXPECT_EQ(catalogue.headBufferSize, 256u);
  EXPECT_EQ(catalogue.tailBufferSize, 64u);
}

TEST_F(DatafileTest, WithoutBlocksOnlyTheGroupTableIsLoaded) {
  DatafileImage image = wellFormedImage();
  image.blocks.clear();
  image.groups = {groupEntry("Images", 14), groupEntry("Archives", -1)};
  // A file whose only content is the group table still loads, with the two added groups after the
  // two defaults.
  ASSERT_TRUE(load(image));
  EXPECT_EQ(catalogue.formatCount(), 0u);
  ASSERT_EQ(catalogue.groups.size(), 4u);
  EXPECT_EQ(catalogue.groups[3].nameText(), "Archives");
  EXPECT_EQ(catalogue.groups[3].attribute, -1);
}

// A stored size below the minimums the header analysis reads must not shrink the buffers.
TEST_F(DatafileTest, SmallStoredBufferSizesAreRaisedWhenTheBuffersArePrepared) {
  DatafileImage image;
  image.headBufferSize = 50;
  image.tailBufferSize = 10;
  image.blocks.clear();
  ASSERT_TRUE(load(image));
  // The stored value is kept as written; IdentifyBuffers is what raises each buffer to its
  // minimum.
  EXPECT_EQ(catalogue.headBufferSize, 50u);
  IdentifyBuffers buffers(catalogue);
  EXPECT_EQ(buffers.head.size(), kMinHeadBufferSize);
  EXPECT_EQ(buffers.tail.size(), kMinTailBufferSize);
}

TEST_F(DatafileTest, GroupCountZeroLeavesTheTwoDefaultGroups) {
  DatafileImage image = wellFormedImage();
  image.groups.clear();
  // With no extra groups, the tail record's group 2 would fall outside the table, so its block is
  // dropped too.
  image.blocks.pop_back();
  ASSERT_TRUE(load(image));
  EXPECT_EQ(catalogue.groups.size(), 2u);
  EXPECT_EQ(findInvariantViolation(catalogue), "");
}

// Records join their lists in file order across repeated blocks, an empty block is accepted, and a
// record taken into the last list is marked inLastList.
TEST_F(DatafileTest, BlocksComeInAnyOrderRepeatedOrEmpty) {
  auto named = [](const char* name) {
    RecordImage record;
    record.name = name;
    return record;
  };
  DatafileImage image;
  image.blocks = {
      BlockImage{0x7473616C, std::nullopt, {named("L1")}},
      BlockImage{0x74727473, std::nullopt, {named("S1"), named("S2")}},
      BlockImage{0x20646E65, std::nullopt, {}},
      BlockImage{0x7473616C, std::nullopt, {named("L2")}},
      BlockImage{0x74727473, std::nullopt, {named("S3")}},
  };
  ASSERT_TRUE(load(image));
  std::vector<std::string> start, last;
  for (const auto& record : catalogue.startList) start.emplace_back(record->nameText());
  for (const auto& record : catalogue.lastList) last.emplace_back(record->nameText());
  EXPECT_EQ(start, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(last, (std::vector<std::string>{"L1", "L2"}));
  EXPECT_TRUE(catalogue.endList.empty());
  EXPECT_TRUE(catalogue.lastList[0]->inLastList);
  EXPECT_FALSE(catalogue.startList[0]->inLastList);
}

// The default record is start-anchored and `tail` is end-anchored, and the last list accepts both.
TEST_F(DatafileTest, LastListTakesRecordsAnchoredAtEitherEnd) {
  RecordImage tail;
  tail.headExtent = 0;
  tail.tailExtent = 2;
  tail.patterns = {PatternImage{-2, 2, 1, "ZZ"}};
  DatafileImage image;
  image.blocks = {BlockImage{0x7473616C, std::nullopt, {RecordImage{}, tail}}};
  ASSERT_TRUE(load(image));
  EXPECT_EQ(catalogue.lastList.size(), 2u);
}

// An end-anchored pattern longer than its offset's magnitude can never match; a datafile holding
// one is still usable, so refusing it would only force a recompile on every run.
TEST_F(DatafileTest, EndPatternLongerThanItsOffsetIsKept) {
  DatafileImage image = wellFormedImage();
  // An offset of -1 with a 4-byte body reaches three bytes past the file's end; the tail extent of
  // 1 still matches the offset, so only the body's length is unusual.
  image.blocks[1].records[0].patterns[0] = PatternImage{-1, 4, 1, "ABCD"};
  image.blocks[1].records[0].tailExtent = 1;
  ASSERT_TRUE(load(image));
  EXPECT_EQ(catalogue.endList[0]->patterns[0].body.length(), 4);
}

// An empty name would name the program's directory itself, whose time then decides.
TEST_F(DatafileTest, EmptyFileNameIsRefusedEvenWhenItsTimeMatches) {
  DatafileImage image = wellFormedImage();
  ASSERT_TRUE(load(image));  // the datafile exists from here on, so the directory's time stays
  // The empty name resolves to the test's directory, so its current time is listed, and the load
  // must still be refused.
  image.files = {fileEntry("", timeOf(""))};
  EXPECT_FALSE(load(image));
  // A listed file that does not exist does not make the datafile stale, so time 0 loads.
  image.files = {fileEntry("main.pat", 0)};
  EXPECT_TRUE(load(image));
}

TEST_F(DatafileTest, LoadForgetsSourceFilesHeldBefore) {
  // Added before the load; a successful load must clear it.
  catalogue.addSourceFile("old.pat", 1);
  ASSERT_TRUE(load(wellFormedImage()));
  EXPECT_TRUE(catalogue.sourceFiles.empty());
}

TEST_F(DatafileTest, WithoutTheCheckADamagedFileListOfTheRightSizeLoads) {
  DatafileImage image = wellFormedImage();
  writeFile("main.pat", "x");
  // The length byte claims 250 name bytes where 8 follow, yet the list's stated size is the real
  // 17. Without the check the list is passed over by its size alone, and the wrong time is never
  // compared either.
  image.files = {fileEntry("main.pat", timeOf("main.pat") + 1, 250)};  // stale and cut short
  EXPECT_TRUE(load(image, false));
  EXPECT_EQ(catalogue.formatCount(), 2u);
  EXPECT_TRUE(catalogue.sourceFiles.empty());
}

// Each case changes at most one listed file.
struct StalenessCase {
  const char* what;
  const char* file;    // the listed file to change, or nullptr
  std::int64_t ticks;  // its time shifted by this many 100 ns ticks
  bool remove;         // or deleted
  bool loads;
  // Or its time cut to the whole second before it, as copies made by tar, dpkg or an install
  // step keep it, plus `ticks`.
  bool wholeSecond = false;
};

class DatafileStalenessTest : public DatafileTest,
                              public ::testing::WithParamInterface<StalenessCase> {};

// main.pat and more.pat exist with their listed times, while long-gone.pat is listed but absent,
// which the load accepts.
TEST_P(DatafileStalenessTest, OnlyAnExistingFileWithAnotherTimeMakesTheDatafileStale) {
  const StalenessCase& change = GetParam();
  writeFile("main.pat", "#include \"more.pat\"\n");
  writeFile("more.pat", "Foo\n");
  DatafileImage image = wellFormedImage();
  image.files = {fileEntry("main.pat", timeOf("main.pat")),
                 fileEntry("more.pat", timeOf("more.pat")), fileEntry("long-gone.pat", 12345)};
  if (change.file != nullptr && change.remove) fs::remove(pathOf(change.file));
  // Shifts more.pat so its sub-second part is 1,234,567 ticks and lists that time. The file's time
  // is then cut down by its remainder modulo 10,000,000 ticks to the whole second. A file at the
  // listed time cut to its second still matches, while one tick more or a whole second less makes
  // the datafile stale.
  if (change.file != nullptr && change.wholeSecond) {
    // Made to hold a fraction first, so that the cut changes it.
    shiftTime(change.file, 1'234'567 - static_cast<std::int64_t>(timeOf(change.file) % 10'000'000));
    image.files[1] = fileEntry("more.pat", timeOf("more.pat"));
    shiftTime(change.file, -static_cast<std::int64_t>(timeOf(change.file) % 10'000'000));
  }
  // For the whole-second cases the shift applies after the cut, so a tick of 1 lands one tick past
  // the whole second.
  if (change.file != nullptr && !change.remove) shiftTime(change.file, change.ticks);

  EXPECT_EQ(load(image), change.loads);
  EXPECT_EQ(catalogue.formatCount(), change.loads ? 2u : 0u);
  // Taken before the list is checked, also when stale.
  EXPECT_EQ(change.loads ? catalogue.headBufferSize : refused.headBufferSize, 256u);
  // Neither an accepted nor a refused load leaves source files in the catalogue.
  EXPECT_TRUE(catalogue.sourceFiles.empty());

  FormatCatalogue unchecked;
  // Without the source check the same file loads in every case, so a refusal above comes from the
  // times alone.
  EXPECT_TRUE(loadInto(unchecked, false));
  EXPECT_EQ(unchecked.formatCount(), 2u);
}

// A tick is 100 ns, so -36,000,000,000 ticks is one hour back, 864,000,000,000 ticks is one day
// forward, and -10,000,000 ticks is one second back.
const StalenessCase kStalenessCases[] = {
    {"Unchanged", nullptr, 0, false, true},
    {"NewerByOneTick", "more.pat", 1, false, false},
    {"OlderByOneTick", "more.pat", -1, false, false},
    {"MainOlderByAnHour", "main.pat", -36'000'000'000, false, false},
    {"MainNewerByADay", "main.pat", 864'000'000'000, false, false},
    {"ListedFileDeleted", "more.pat", 0, true, true},
    {"CopiedWithTheTimeCutToTheSecond", "more.pat", 0, false, true, true},
    {"CutToTheSecondAndOneTickLater", "more.pat", 1, false, false, true},
    {"CutToTheSecondBefore", "more.pat", -10'000'000, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Sources, DatafileStalenessTest, ::testing::ValuesIn(kStalenessCases),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(DatafileTest, LastWriteTimeIsAFiletimeToTheTick) {
  writeFile("main.pat", "x");
  // 10^9 seconds and 123456789 ns after the Unix epoch.
  auto unixTime = std::chrono::sys_time<std::chrono::nanoseconds>(
      std::chrono::seconds(1'000'000'000) + std::chrono::nanoseconds(123'456'789));
  fs::last_write_time(pathOf("main.pat"), std::chrono::file_clock::from_sys(unixTime));
  // A FILETIME counts 100 ns ticks from 1601, which lies 11,644,473,600 seconds before the Unix
  // epoch. So the expected value is (10^9 + 11,644,473,600) × 10^7 ticks plus 123,456,789 ns / 100
  // = 1,234,567 ticks, with the last 89 ns dropped.
  EXPECT_EQ(platform::lastWriteTime(pathOf("main.pat")),
            (1'000'000'000ULL + 11'644'473'600ULL) * 10'000'000ULL + 1'234'567ULL);
  // A missing file gives nullopt rather than a time.
  EXPECT_EQ(platform::lastWriteTime(pathOf("absent.pat")), std::nullopt);
}

}  // namespace
}  // namespace zeph
