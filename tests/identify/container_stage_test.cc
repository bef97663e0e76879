#include "identify/container_stage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "identify/container_fixtures.h"

namespace zeph {
namespace {

using testing_containers::FixtureMember;
using testing_containers::makeCutZip;
using testing_containers::makeOle2;
using testing_containers::makeTiff;
using testing_containers::makeZip;

// Counts the reads the stage makes through the source, and their sizes.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(const std::vector<std::uint8_t>& bytes) : inner_(bytes) {}
  std::uint64_t size() const override { return inner_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    ++reads;
    largestRead = std::max(largestRead, buffer.size());
    return inner_.readAt(position, buffer);
  }
  std::size_t reads = 0;
  std::size_t largestRead = 0;

 private:
  MemoryByteSource inner_;
};

ContainerRequirement member(std::string name, std::string bytes = {}, std::uint32_t first = 0,
                            std::uint32_t span = 0) {
  return {RequirementKind::zipMember, first, span, std::move(name), std::move(bytes)};
}

bool holds(const std::vector<std::uint8_t>& file, const ContainerRequirements& requirements) {
  CountingSource source(file);
  ContainerStage stage(source);
  return stage.holds(requirements);
}

const std::string kTypes =
    "<Types><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
    "PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.ms-word.document.macroEnabled.main+xml\"/></Types>";

struct ZipCase {
  const char* label;
  ContainerRequirements requirements;
  bool expected;
};

class ZipRequirements : public testing::TestWithParam<ZipCase> {};

TEST_P(ZipRequirements, HoldOnlyForWhatTheArchiveHas) {
  std::vector<FixtureMember> members{{"mimetype", "application/epub+zip", false},
                                     {"[Content_Types].xml", kTypes, true},
                                     {"word/document.xml", "<w:document/>", true}};
  EXPECT_EQ(holds(makeZip(members), GetParam().requirements), GetParam().expected);
  // A cut archive (no directory, no end record) is read by its local headers alike.
  EXPECT_EQ(holds(makeCutZip(members), GetParam().requirements), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Members, ZipRequirements,
    testing::Values(
        ZipCase{"exact name", {member("word/document.xml")}, true},
        ZipCase{"absent name", {member("xl/workbook.xml")}, false},
        ZipCase{"folder", {member("word/")}, true},
        ZipCase{"folder name is not a prefix of a longer folder", {member("wor/")}, false},
        ZipCase{"name prefix without slash is no match", {member("word")}, false},
        ZipCase{"name ending", {member("*/document.xml")}, true},
        ZipCase{"name ending that is the whole name is no match", {member("*mimetype")}, false},
        ZipCase{"absent name ending", {member("*.nuspec")}, false},
        ZipCase{"stored content at 0", {member("mimetype", "application/epub+zip")}, true},
        ZipCase{"stored content elsewhere", {member("mimetype", "epub", 12)}, true},
        ZipCase{"stored content mismatch", {member("mimetype", "application/zip")}, false},
        ZipCase{"deflated content in a window",
                {member("[Content_Types].xml", "macroEnabled.main+xml", 0, 4000)},
                true},
        ZipCase{"deflated content outside the window",
                {member("[Content_Types].xml", "macroEnabled.main+xml", 0, 20)},
                false},
        ZipCase{"every requirement must hold",
                {member("word/document.xml"), member("xl/workbook.xml")},
                false},
        ZipCase{"two that hold", {member("mimetype"), member("word/")}, true}),
    [](const testing::TestParamInfo<ZipCase>& testCase) {
      std::string name = testCase.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(ZipReader, HugeDirectoryCostsBoundedReads) {
  std::vector<FixtureMember> members;
  for (int index = 0; index < 20000; ++index) {
    std::string name = "m";
    name += std::to_string(index);
    members.push_back({name, ""});
  }
  members.push_back({"last.xml", ""});
  std::vector<std::uint8_t> file = makeZip(members);
  CountingSource source(file);
  ContainerStage stage(source);
  // The member lies beyond what the reader takes of the directory: the archive keeps its name.
  EXPECT_FALSE(stage.holds({member("last.xml")}));
  EXPECT_TRUE(stage.holds({member("m1")}));
  EXPECT_LE(source.reads, 4u);
  EXPECT_LE(source.largestRead, kMaxZipDirectoryBytes);
}

TEST(ZipReader, DirectoryOffsetBeyondTheEndRecordFallsBackToLocalHeaders) {
  std::vector<std::uint8_t> file = makeZip({{"a.txt", "x"}});
  // The end record's directory offset, pointing past the record itself.
  std::size_t end = file.size() - 22;
  file[end + 16] = 0xFF;
  file[end + 17] = 0xFF;
  EXPECT_TRUE(holds(file, {member("a.txt")}));
}

TEST(ZipReader, DamagedDeflateGivesNoContent) {
  std::vector<std::uint8_t> file = makeZip({{"a.txt", std::string(200, 'a'), true}});
  // Block type 3 is invalid in deflate.
  file[30 + 5] = 0xFF;
  EXPECT_FALSE(holds(file, {member("a.txt", "aaaa")}));
  EXPECT_TRUE(holds(file, {member("a.txt")}));
}

TEST(ZipReader, NotAZipHasNoMembers) {
  std::vector<std::uint8_t> file(300, 'x');
  EXPECT_FALSE(holds(file, {member("x")}));
}

std::string guidBytes() {
  return std::string("\x84\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
}

TEST(Ole2Reader, FindsStreamsAndTheRootClass) {
  std::vector<std::uint8_t> file = makeOle2({"WordDocument", "1Table"}, guidBytes());
  ContainerRequirement word{RequirementKind::ole2Entry, 0, 0, "WordDocument", ""};
  ContainerRequirement workbook{RequirementKind::ole2Entry, 0, 0, "Workbook", ""};
  ContainerRequirement installer{RequirementKind::ole2Class, 0, 0, "", guidBytes()};
  std::string otherClass = guidBytes();
  otherClass[0] = '\x86';
  ContainerRequirement patch{RequirementKind::ole2Class, 0, 0, "", otherClass};
  EXPECT_TRUE(holds(file, {word}));
  EXPECT_FALSE(holds(file, {workbook}));
  EXPECT_TRUE(holds(file, {installer}));
  EXPECT_FALSE(holds(file, {patch}));
}

TEST(Ole2Reader, LoopingDirectoryChainEnds) {
  std::vector<std::uint8_t> file = makeOle2({"Workbook"}, std::string(16, '\0'), 1);
  CountingSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->names, (std::vector<std::string>{"Root Entry", "Workbook"}));
  EXPECT_LE(source.reads, 4u);
}

TEST(Ole2Reader, SectorShiftOtherThan9Or12IsRefused) {
  std::vector<std::uint8_t> file = makeOle2({"Workbook"}, std::string(16, '\0'));
  file[0x1E] = 30;
  MemoryByteSource source(file);
  EXPECT_FALSE(readOle2Directory(source));
}

struct XmlCase {
  std::string head;
  std::optional<std::string> name;
  std::string space;
};

// ASCII text as UTF-16 of one byte order, without a byte-order mark.
std::string utf16(std::string_view text, bool bigEndian) {
  std::string out;
  for (char c : text) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

class XmlRoots : public testing::TestWithParam<XmlCase> {};

TEST_P(XmlRoots, RootAfterTheProlog) {
  const XmlCase& c = GetParam();
  std::vector<std::uint8_t> bytes(c.head.begin(), c.head.end());
  std::optional<XmlRoot> root = parseXmlRoot(bytes);
  ASSERT_EQ(root.has_value(), c.name.has_value()) << c.head;
  if (!root) return;
  EXPECT_EQ(root->name, *c.name);
  EXPECT_EQ(root->space, c.space);
}

INSTANTIATE_TEST_SUITE_P(
    Prologs, XmlRoots,
    testing::Values(
        XmlCase{"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "svg",
                "http://www.w3.org/2000/svg"},
        XmlCase{"\xEF\xBB\xBF<?xml version='1.0'?><!-- a > b --><rss version=\"2.0\">", "rss", ""},
        XmlCase{"<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                "\"x.dtd\"><plist version=\"1.0\">",
                "plist", ""},
        XmlCase{"<!DOCTYPE a [ <!ENTITY b \"]>\"> <!ELEMENT a ANY> ]>\n<x:a xmlns:x=\"urn:x\" "
                "xmlns=\"urn:default\">",
                "a", "urn:x"},
        XmlCase{"<?xml version=\"1.0\"?><?xml-stylesheet href=\"a.xsl\"?><feed xmlns = 'urn:f'>",
                "feed", "urn:f"},
        XmlCase{"<?xml version=\"1.0\"?>\n<!-- never closed", std::nullopt, ""},
        XmlCase{"<?xml version=\"1.0\"?>\nplain text", std::nullopt, ""},
        XmlCase{"<?xml version=\"1.0\"?><root attr=\"unterminated", std::nullopt, ""},
        XmlCase{"\xFF\xFE" + utf16("<?xml?><gpx>", false), "gpx", ""},
        XmlCase{utf16("<?xml?><kml />", true), "kml", ""},
        XmlCase{"\xFE\xFF" + utf16("<?xml?><!-- \xE9 --><svg xmlns='urn:s'>", true), "svg",
                "urn:s"}));

TEST(XmlReader, AttributesByLocalNameWithoutNamespaceDeclarations) {
  std::string head =
      "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:o\" office:version=\"1.3\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.text\">";
  std::vector<std::uint8_t> bytes(head.begin(), head.end());
  ContainerRequirement root{RequirementKind::xmlRoot, 0, 0, "document", "urn:o"};
  ContainerRequirement mime{RequirementKind::xmlAttribute, 0, 0, "mimetype",
                            "application/vnd.oasis.opendocument.text"};
  ContainerRequirement declaration{RequirementKind::xmlAttribute, 0, 0, "office", "urn:o"};
  EXPECT_TRUE(holds(bytes, {root, mime}));
  EXPECT_FALSE(holds(bytes, {declaration}));
}

TEST(XmlReader, EndlessPrologIsReadOnlyAsFarAsTheBound) {
  std::string head = "<?xml version=\"1.0\"?>";
  while (head.size() < 100000) head += "<!-- c -->";
  head += "<svg/>";
  std::vector<std::uint8_t> bytes(head.begin(), head.end());
  CountingSource source(bytes);
  ContainerStage stage(source);
  EXPECT_FALSE(stage.holds({{RequirementKind::xmlRoot, 0, 0, "svg", ""}}));
  EXPECT_EQ(source.reads, 1u);
  EXPECT_LE(source.largestRead, kMaxXmlHead);
}

TEST(TiffReader, MakeAndTagsOfTheFirstDirectory) {
  std::vector<std::uint8_t> file = makeTiff("NIKON CORPORATION", {50706});
  ContainerRequirement nikon{RequirementKind::tiffTag, 271, 0, "", "NIKON"};
  ContainerRequirement pentax{RequirementKind::tiffTag, 271, 0, "", "PENTAX"};
  ContainerRequirement dng{RequirementKind::tiffTag, 50706, 0, "", ""};
  ContainerRequirement model{RequirementKind::tiffTag, 272, 0, "", ""};
  EXPECT_TRUE(holds(file, {nikon}));
  EXPECT_FALSE(holds(file, {pentax}));
  EXPECT_TRUE(holds(file, {dng}));
  EXPECT_FALSE(holds(file, {model}));
}

TEST(TiffReader, ClaimedEntryCountBeyondTheFileIsCutToWhatIsThere) {
  std::vector<std::uint8_t> file = makeTiff("PENTAX Corporation", {}, 0xFFFF);
  CountingSource source(file);
  std::optional<std::vector<TiffTag>> tags = readTiffTags(source);
  ASSERT_TRUE(tags);
  EXPECT_LE(tags->size(), 2u);
  EXPECT_EQ(tags->front().text, "PENTAX Corporation");
}

TEST(ContainerStage, EachReaderRunsOncePerFile) {
  std::vector<std::uint8_t> file = makeZip({{"a.xml", "<a/>", true}, {"b.xml", "<b/>", true}});
  CountingSource source(file);
  ContainerStage stage(source);
  EXPECT_TRUE(stage.holds({member("a.xml", "<a/>")}));
  std::size_t afterFirst = source.reads;
  EXPECT_TRUE(stage.holds({member("a.xml", "<a")}));
  EXPECT_FALSE(stage.holds({member("c.xml")}));
  EXPECT_EQ(source.reads, afterFirst);
}

// The names an archive is turned away by before any pattern is compared must be exactly those
// the full check finds absent: random member lists over a few names with folders, and exact,
// folder and ending requirements, including members named like a folder or an ending.
TEST(ContainerStage, MemberNameLookupAgreesWithTheFullCheck) {
  const std::vector<std::string> names = {"a",  "a/",  "a/b", "ab", "ab/c", "b/a",
                                          "b/", "a/a", "*a",  "b",  "a0/",  "a/b/c"};
  const std::vector<std::string> wanted = {"a", "a/", "b/",   "ab/", "*a",  "*/a",   "*b",
                                           "*", "",   "a/b/", "a0/", "*a/", "*/b/c", "c"};
  std::mt19937 random(3);
  int held = 0;
  int absent = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<FixtureMember> members;
    for (int count = std::uniform_int_distribution(0, 4)(random); count > 0; --count) {
      members.push_back({names[random() % names.size()], "x", false});
    }
    std::vector<std::uint8_t> file = makeZip(members);
    CountingSource source(file);
    ContainerStage stage(source);
    EXPECT_TRUE(stage.mayHold({member("a")}));  // nothing read yet: nothing known
    EXPECT_EQ(source.reads, 0u);
    stage.holds({member("anything")});
    for (const std::string& name : wanted) {
      bool expected = stage.holds({member(name)});
      (expected ? held : absent) += 1;
      EXPECT_EQ(stage.mayHold({member(name)}), expected)
          << "round " << round << " wanted \"" << name << "\"";
    }
  }
  EXPECT_GT(held, 300);
  EXPECT_GT(absent, 300);
}

TEST(ContainerStage, MemberNameLookupTurnsAwayOnlyAbsentNames) {
  std::vector<std::uint8_t> file = makeZip({{"mimetype", "application/epub+zip", false}});
  CountingSource source(file);
  ContainerStage stage(source);
  ASSERT_TRUE(stage.holds({member("mimetype")}));
  std::size_t reads = source.reads;
  // A name that is there may still fail on its content: only the full check tells.
  EXPECT_TRUE(stage.mayHold({member("mimetype", "application/zip")}));
  EXPECT_FALSE(stage.mayHold({member("mimetype"), member("META-INF/")}));
  EXPECT_TRUE(stage.mayHold({}));
  EXPECT_EQ(source.reads, reads);
  // An archive that cannot be read holds no member at all.
  std::vector<std::uint8_t> notZip(64, 0x20);
  CountingSource other(notZip);
  ContainerStage unread(other);
  EXPECT_FALSE(unread.holds({member("mimetype")}));
  EXPECT_FALSE(unread.mayHold({member("mimetype")}));
}

}  // namespace
}  // namespace zeph
