/*
 * Tests the container stage and the zip, OLE2, XML-root and TIFF readers beneath it. IndexedStage
 * puts a ContainerStage over a RequirementIndex built from just the requirement sets a test names,
 * plus a ContainerFinds workspace, so tests pass sets by value and the helper turns them into
 * index entries. Parameterised suites cover single zip member requirements and XML prologs. Reader
 * tests feed damaged or oversized input and bound the reads through CountingSource. Stage tests
 * check that repeated questions cause no new reads, that mayHold turns away only sets whose names
 * are absent, and that verdicts match testing::holdsByReference on random archives.
 */
#include "identify/container_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "identify/ole2_reader.h"
#include "identify/tiff_reader.h"
#include "identify/xml_root_reader.h"
#include "identify/zip_reader.h"
#include "support/container_fixtures.h"
#include "support/counting_source.h"
#include "support/reference_containers.h"

namespace zeph {
namespace {

using testing::CountingSource;
using testing_containers::FixtureMember;
using testing_containers::makeCutZip;
using testing_containers::makeOle2;
using testing_containers::makeTiff;
using testing_containers::makeZip;

// Builds a zipMember requirement. Empty bytes asks only for the name. In the cases below, the
// bytes must start at an offset from first to first + span, so span 0 pins them to first: "epub"
// sits at offset 12 of "application/epub+zip".
ContainerRequirement member(std::string name, std::string bytes = {}, std::uint32_t first = 0,
                            std::uint32_t span = 0) {
  return {RequirementKind::zipMember, first, span, std::move(name), std::move(bytes)};
}

// The stage of one file, through an index of every requirement set the test asks about (the
// program's index holds every format's): asking about another set is a fault of the test.
class IndexedStage {
 public:
  // The members are initialised in declaration order: sets_ is filled before index_ is built from
  // its addresses, and index_ and finds_ exist before stage_ is given them.
  IndexedStage(ByteSource& source, std::vector<ContainerRequirements> sets)
      : sets_(std::move(sets)), index_(pointersTo(sets_)), stage_(index_, finds_, source) {}
  // Copying is refused because the members are built from one another's addresses.
  IndexedStage(const IndexedStage&) = delete;
  IndexedStage& operator=(const IndexedStage&) = delete;

  // Not const: the stage may read the source and record what it found for later questions.
  bool holds(const ContainerRequirements& requirements) {
    return stage_.holds(entriesOf(requirements));
  }
  // Const, and the tests expect it to cause no reads; it only consults what earlier holds calls
  // found.
  bool mayHold(const ContainerRequirements& requirements) const {
    return stage_.mayHold(entriesOf(requirements));
  }

 private:
  // Keeps the order of sets_, so set i of the index is sets_[i], which entriesOf relies on.
  static std::vector<const ContainerRequirements*> pointersTo(
      const std::vector<ContainerRequirements>& sets) {
    std::vector<const ContainerRequirements*> pointers;
    for (const ContainerRequirements& set : sets) pointers.push_back(&set);
    return pointers;
  }
  // Looks the set up by equality. The first equal set wins, so duplicate sets share entries; a set
  // never given is reported as a test failure.
  std::span<const std::uint32_t> entriesOf(const ContainerRequirements& requirements) const {
    auto set = std::find(sets_.begin(), sets_.end(), requirements);
    EXPECT_NE(set, sets_.end()) << "a set the stage was not given";
    return index_.entriesOfSet(static_cast<std::size_t>(set - sets_.begin()));
  }

  // Owns the sets. Its addresses go into index_, so it must not be resized after construction.
  std::vector<ContainerRequirements> sets_;
  RequirementIndex index_;
  // Workspace holding what the stage has found in this file so far.
  ContainerFinds finds_;
  ContainerStage stage_;
};

// One-shot check: a fresh source and a stage whose index holds only this set.
bool holds(const std::vector<std::uint8_t>& file, const ContainerRequirements& requirements) {
  CountingSource source(file);
  IndexedStage stage(source, {requirements});
  return stage.holds(requirements);
}

// The requirement "macroEnabled.main+xml" lies well past offset 20 of this text, which the window
// cases rely on.
const std::string kTypes =
    "<Types><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
    "PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.ms-word.document.macroEnabled.main+xml\"/></Types>";

// The label becomes the test's name through the name generator below.
struct ZipCase {
  const char* label;
  ContainerRequirements requirements;
  bool expected;
};

class ZipRequirements : public ::testing::TestWithParam<ZipCase> {};

// The same verdict is expected from a complete archive and from one cut before its directory.
TEST_P(ZipRequirements, HoldOnlyForWhatTheArchiveHas) {
  // The third field chooses deflate: mimetype is stored, the other two are deflated.
  std::vector<FixtureMember> members{{"mimetype", "application/epub+zip", false},
                                     {"[Content_Types].xml", kTypes, true},
                                     {"word/document.xml", "<w:document/>", true}};
  EXPECT_EQ(holds(makeZip(members), GetParam().requirements), GetParam().expected);
  // A cut archive (no directory, no end record) is read by its local headers alike.
  EXPECT_EQ(holds(makeCutZip(members), GetParam().requirements), GetParam().expected);
}

// Each case is a name form (exact, directory with a slash, "*" ending), a stored or deflated
// content window, or a set of two where every requirement must hold.
INSTANTIATE_TEST_SUITE_P(
    Members, ZipRequirements,
    ::testing::Values(
        ZipCase{"exact name", {member("word/document.xml")}, true},
        ZipCase{"absent name", {member("xl/workbook.xml")}, false},
        ZipCase{"directory", {member("word/")}, true},
        ZipCase{"directory name is not a prefix of a longer directory", {member("wor/")}, false},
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
    [](const ::testing::TestParamInfo<ZipCase>& testCase) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_': "exact name" gives "exact_name".
      std::string name = testCase.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// 20001 members, so the directory outgrows kMaxZipDirectoryBytes and "last.xml" falls beyond the
// part of the directory that is read.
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
  // Both sets go into one index so that one stage answers both from the same reads.
  IndexedStage stage(source, {{member("last.xml")}, {member("m1")}});
  // The member lies beyond what the reader takes of the directory: the archive keeps its name.
  EXPECT_FALSE(stage.holds({member("last.xml")}));
  // An early member is still found within the bounded part of the directory.
  EXPECT_TRUE(stage.holds({member("m1")}));
  EXPECT_LE(source.reads, 4u);
  EXPECT_LE(source.largestRead, kMaxZipDirectoryBytes);
}

// The end-of-central-directory record is the last 22 bytes, and bytes 16 to 19 of it hold the
// directory offset.
TEST(ZipReader, DirectoryOffsetBeyondTheEndRecordFallsBackToLocalHeaders) {
  std::vector<std::uint8_t> file = makeZip({{"a.txt", "x"}});
  // The end record's directory offset, pointing past the record itself.
  std::size_t end = file.size() - 22;
  // Raising the low two bytes makes the offset point past the record, so the reader must fall back
  // to local headers and still find a.txt.
  file[end + 16] = 0xFF;
  file[end + 17] = 0xFF;
  EXPECT_TRUE(holds(file, {member("a.txt")}));
}

// Deflated content is checked here: the name still matches, but no content can be decoded.
TEST(ZipReader, DamagedDeflateGivesNoContent) {
  std::vector<std::uint8_t> file = makeZip({{"a.txt", std::string(200, 'a'), true}});
  // Block type 3 is invalid in deflate.
  file[30 + 5] = 0xFF;
  EXPECT_FALSE(holds(file, {member("a.txt", "aaaa")}));
  EXPECT_TRUE(holds(file, {member("a.txt")}));
}

// Bytes with no zip structure give no member for any name.
TEST(ZipReader, NotAZipHasNoMembers) {
  std::vector<std::uint8_t> file(300, 'x');
  EXPECT_FALSE(holds(file, {member("x")}));
}

std::string guidBytes() {
  return std::string("\x84\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
}

// An ole2Class requirement carries the 16 class bytes in bytes with an empty name. A class
// differing only in its first byte must not match.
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

// The last fixture argument builds the looping chain the test names. The walk still yields both
// names, in at most four reads.
TEST(Ole2Reader, LoopingDirectoryChainEnds) {
  std::vector<std::uint8_t> file = makeOle2({"Workbook"}, std::string(16, '\0'), 1);
  CountingSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->names, (std::vector<std::string>{"Root Entry", "Workbook"}));
  EXPECT_LE(source.reads, 4u);
}

// The root's own entries are found through its tree, at any depth of links; a storage's entries
// are not the root's.
TEST(Ole2Reader, RootNamesAreWhatTheRootStorageHoldsItself) {
  // rootNames keeps only the three entries at root level, while names counts all six, "Root Entry"
  // included.
  std::vector<std::uint8_t> file = testing_containers::makeOle2Tree(
      {{"Workbook"}, {"ObjectPool", 0, true}, {"_1", 2, true}, {"WordDocument", 3}, {"Book"}},
      std::string(16, '\0'));
  MemoryByteSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->rootNames, (std::vector<std::string>{"Workbook", "ObjectPool", "Book"}));
  EXPECT_EQ(directory->names.size(), 6u);
}

// Tree links that point back at an entry met already, or past the directory, end the walk.
TEST(Ole2Reader, LoopingOrStrayTreeLinksEnd) {
  std::vector<std::uint8_t> file = makeOle2({"Workbook", "Book"}, std::string(16, '\0'));
  // Directory entries are 128 bytes in the sector starting at 1024. 0x44 and 0x48 are the left and
  // right sibling fields of an entry, so these are the right link of entry 2 ("Book") and the left
  // link of entry 1 ("Workbook").
  constexpr std::size_t kSecondEntryRight = 1024 + 128 * 2 + 0x48;
  constexpr std::size_t kFirstEntryLeft = 1024 + 128 * 1 + 0x44;
  file[kSecondEntryRight] = 1;   // back to the first
  // A 512-byte sector holds four 128-byte entries, so entry 64 lies outside it.
  file[kFirstEntryLeft] = 0x40;  // beyond the four entries of the sector
  MemoryByteSource source(file);
  std::optional<Ole2Directory> directory = readOle2Directory(source);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->rootNames, (std::vector<std::string>{"Workbook", "Book"}));
}

// 0x1E is the sector-shift field of the header; 30 is neither 9 (512-byte sectors) nor 12
// (4096-byte sectors).
TEST(Ole2Reader, SectorShiftOtherThan9Or12IsRefused) {
  std::vector<std::uint8_t> file = makeOle2({"Workbook"}, std::string(16, '\0'));
  file[0x1E] = 30;
  MemoryByteSource source(file);
  EXPECT_FALSE(readOle2Directory(source));
}

// A nullopt name means no root is expected; space is the namespace of the root's prefix, or of the
// default when it has none.
struct XmlCase {
  std::string head;
  std::optional<std::string> name;
  std::string space;
};

// ASCII text as UTF-16 of one byte order, without a byte-order mark.
std::string utf16(std::string_view text, bool bigEndian) {
  // Each character becomes two bytes with the zero byte first for big-endian: "ab" gives 00 61 00
  // 62, or 61 00 62 00 in little-endian.
  std::string out;
  for (char c : text) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

class XmlRoots : public ::testing::TestWithParam<XmlCase> {};

// The root, if any, must agree with the case in both name and namespace.
TEST_P(XmlRoots, RootAfterTheProlog) {
  const XmlCase& c = GetParam();
  std::vector<std::uint8_t> bytes(c.head.begin(), c.head.end());
  std::optional<XmlRoot> root = parseXmlRoot(bytes);
  ASSERT_EQ(root.has_value(), c.name.has_value()) << c.head;
  if (!root) return;
  EXPECT_EQ(root->name, *c.name);
  EXPECT_EQ(root->space, c.space);
}

// Covers a UTF-8 BOM, a comment holding ">", a DOCTYPE whose internal subset holds "]>" in a
// quoted value, and a prefixed root taking its prefix's namespace rather than the default. It also
// covers spaces around "=", unterminated input giving no root, and UTF-16 with and without a BOM.
INSTANTIATE_TEST_SUITE_P(
    Prologs, XmlRoots,
    ::testing::Values(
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

// xmlRoot matches the local name and namespace. xmlAttribute matches an attribute's local name and
// value, and the xmlns:office declaration is not counted as an attribute named "office".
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

// The root lies past 100000 bytes of comments, beyond kMaxXmlHead, so it is not found, and the
// head is taken in a single bounded read.
TEST(XmlReader, EndlessPrologIsReadOnlyAsFarAsTheBound) {
  std::string head = "<?xml version=\"1.0\"?>";
  while (head.size() < 100000) head += "<!-- c -->";
  head += "<svg/>";
  std::vector<std::uint8_t> bytes(head.begin(), head.end());
  CountingSource source(bytes);
  ContainerRequirements svg{{RequirementKind::xmlRoot, 0, 0, "svg", ""}};
  IndexedStage stage(source, {svg});
  EXPECT_FALSE(stage.holds(svg));
  EXPECT_EQ(source.reads, 1u);
  EXPECT_LE(source.largestRead, kMaxXmlHead);
}

// first holds the TIFF tag number: 271 is Make, 272 is Model. "NIKON" matches the longer make
// text, and empty bytes asks only that the tag exist.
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

// The directory claims 0xFFFF entries; the reader keeps only those the file holds, and the make
// text survives.
TEST(TiffReader, ClaimedEntryCountBeyondTheFileIsCutToWhatIsThere) {
  std::vector<std::uint8_t> file = makeTiff("PENTAX Corporation", {}, 0xFFFF);
  CountingSource source(file);
  std::optional<std::vector<TiffTag>> tags = readTiffTags(source);
  ASSERT_TRUE(tags);
  EXPECT_LE(tags->size(), 2u);
  EXPECT_EQ(tags->front().text, "PENTAX Corporation");
}

// Three sets on one archive: the second and third must be answered from what the first one read.
TEST(ContainerStage, EachReaderRunsOncePerFile) {
  std::vector<std::uint8_t> file = makeZip({{"a.xml", "<a/>", true}, {"b.xml", "<b/>", true}});
  CountingSource source(file);
  IndexedStage stage(source,
                     {{member("a.xml", "<a/>")}, {member("a.xml", "<a")}, {member("c.xml")}});
  EXPECT_TRUE(stage.holds({member("a.xml", "<a/>")}));
  std::size_t afterFirst = source.reads;
  EXPECT_TRUE(stage.holds({member("a.xml", "<a")}));
  EXPECT_FALSE(stage.holds({member("c.xml")}));
  EXPECT_EQ(source.reads, afterFirst);
}

// The names an archive is turned away by before any pattern is compared must be exactly those
// the full check finds absent: random member lists over a few names with directories, and exact,
// directory and ending requirements, including members named like a directory or an ending.
TEST(ContainerStage, MemberNameLookupAgreesWithTheFullCheck) {
  // Several member names look like patterns ("*a") or like directories ("a0/"), so a lookup that
  // confuses the name forms would disagree.
  const std::vector<std::string> names = {"a",  "a/",  "a/b", "ab", "ab/c", "b/a",
                                          "b/", "a/a", "*a",  "b",  "a0/",  "a/b/c"};
  // Includes "" and "*", forms that no member should be assumed to answer to.
  const std::vector<std::string> wanted = {"a", "a/", "b/",   "ab/", "*a",  "*/a",   "*b",
                                           "*", "",   "a/b/", "a0/", "*a/", "*/b/c", "c"};
  // A fixed seed keeps every run on the same archives.
  std::mt19937 random(3);
  int held = 0;
  int absent = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<FixtureMember> members;
    // Zero to four members, so empty archives and repeated names also occur.
    for (int count = std::uniform_int_distribution(0, 4)(random); count > 0; --count) {
      members.push_back({names[random() % names.size()], "x", false});
    }
    std::vector<std::uint8_t> file = makeZip(members);
    CountingSource source(file);
    std::vector<ContainerRequirements> sets{{member("a")}, {member("anything")}};
    for (const std::string& name : wanted) sets.push_back({member(name)});
    IndexedStage stage(source, sets);
    // Before any read, mayHold must not turn a set away.
    EXPECT_TRUE(stage.mayHold({member("a")}));  // nothing read yet: nothing known
    EXPECT_EQ(source.reads, 0u);
    // Asking once makes the stage read the member names; after that, mayHold must match holds for
    // every wanted name.
    stage.holds({member("anything")});
    for (const std::string& name : wanted) {
      bool expected = stage.holds({member(name)});
      (expected ? held : absent) += 1;
      EXPECT_EQ(stage.mayHold({member(name)}), expected)
          << "round " << round << " wanted \"" << name << "\"";
    }
  }
  // These bounds make sure both verdicts were exercised many times.
  EXPECT_GT(held, 300);
  EXPECT_GT(absent, 300);
}

TEST(ContainerStage, MemberNameLookupTurnsAwayOnlyAbsentNames) {
  std::vector<std::uint8_t> file = makeZip({{"mimetype", "application/epub+zip", false}});
  CountingSource source(file);
  // The empty set is included so that mayHold can be asked about it.
  IndexedStage stage(source, {{member("mimetype")},
                              {member("mimetype", "application/zip")},
                              {member("mimetype"), member("META-INF/")},
                              {}});
  ASSERT_TRUE(stage.holds({member("mimetype")}));
  std::size_t reads = source.reads;
  // A name that is there may still fail on its content: only the full check tells.
  EXPECT_TRUE(stage.mayHold({member("mimetype", "application/zip")}));
  // Turned away on names alone, since "META-INF/" is absent.
  EXPECT_FALSE(stage.mayHold({member("mimetype"), member("META-INF/")}));
  EXPECT_TRUE(stage.mayHold({}));
  // None of the mayHold answers may cost a read.
  EXPECT_EQ(source.reads, reads);
  // An archive that cannot be read holds no member at all.
  std::vector<std::uint8_t> notZip(64, 0x20);
  CountingSource other(notZip);
  // Built on 64 spaces, which no zip reading accepts.
  IndexedStage unread(other, {{member("mimetype")}});
  EXPECT_FALSE(unread.holds({member("mimetype")}));
  EXPECT_FALSE(unread.mayHold({member("mimetype")}));
}

// One archive, each set asked of one stage in turn as formats are: a pass over a member made for
// one entry settles the others it finds, and must settle only those whose name the member answers
// to, at an offset within their window.
TEST(ContainerStage, BytesCountOnlyInAMemberOfTheNameAndWithinTheWindow) {
  // "needle" lies at offset 10 of a.xml (deflated) and at offset 2 of c/d.xml (stored); b.xml
  // lacks it.
  std::vector<FixtureMember> members{{"a.xml", "0123456789needle", true},
                                     {"b.xml", "no such bytes", true},
                                     {"c/d.xml", "--needle", false}};
  std::vector<std::uint8_t> file = makeZip(members);
  struct Case {
    ContainerRequirements requirements;
    bool expected;
  };
  const std::vector<Case> cases{
      {{member("a.xml", "needle", 0, 20)}, true},
      {{member("b.xml", "needle", 0, 100)}, false},  // in another member only
      {{member("a.xml", "needle", 0, 9)}, false},    // before the bytes
      {{member("a.xml", "needle", 10, 0)}, true},
      {{member("a.xml", "needle", 11, 100)}, false},  // after them
      {{member("*.xml", "needle", 0, 1)}, false},
      {{member("*.xml", "needle", 2, 0)}, true},  // in the third member only
      {{member("c/", "needle", 2, 0)}, true},
      {{member("c/", "needle", 10, 0)}, false},  // the offset of another member's bytes
      {{member("*b.xml", "needle")}, false},
      {{member("b.xml"), member("a.xml", "needle", 0, 20)}, true},
      {{member("b.xml", "bytes", 8, 0), member("c/d.xml", "needle", 0, 1)}, false},
  };
  std::vector<ContainerRequirements> sets;
  for (const Case& c : cases) sets.push_back(c.requirements);
  // Formats asked first, for bytes no member holds: past the first few such looks, the stage
  // looks into each member once for every entry, and the cases are decided that way.
  std::vector<ContainerRequirements> firstAsked;
  // Twenty look-ups for absent bytes over every ".xml" member, asked first when passes is true.
  for (int index = 0; index < 20; ++index) {
    firstAsked.push_back({member("*.xml", "absent " + std::to_string(index), 0, 100)});
  }
  sets.insert(sets.end(), firstAsked.begin(), firstAsked.end());
  // Forward, backward and from the middle on: whichever entry makes the pass over a member.
  std::vector<std::size_t> forward(cases.size());
  std::iota(forward.begin(), forward.end(), 0);
  std::vector<std::size_t> backward(forward.rbegin(), forward.rend());
  std::vector<std::size_t> middleOn = forward;
  // Rotating by half the twelve cases starts the order at case 6.
  std::rotate(middleOn.begin(), middleOn.begin() + cases.size() / 2, middleOn.end());
  // Each order is run once without and once after the first-asked sets.
  for (bool passes : {false, true}) {
    for (const auto& order : {forward, backward, middleOn}) {
      CountingSource source(file);
      IndexedStage stage(source, sets);
      if (passes) {
        for (const ContainerRequirements& set : firstAsked) EXPECT_FALSE(stage.holds(set));
      }
      for (std::size_t at : order) {
        EXPECT_EQ(stage.holds(cases[at].requirements), cases[at].expected)
            << "case " << at << " after case " << order.front() << (passes ? ", by passes" : "");
      }
      // Each member's content is read once (its local header and its data), however many asked.
      EXPECT_LE(source.reads, 2 + 2 * members.size());
    }
  }
}

// Random archives asked random sets of requirements, one stage per archive, each set in turn:
// the verdicts must be those of the plain check, member by member and name by name.
TEST(ContainerStage, AgreesWithThePlainCheck) {
  const std::vector<std::string> names = {"a.xml", "b/a.xml", "b/c", "c", "xa.xml", "b/", "a"};
  const std::vector<std::string> wanted = {"a.xml", "*a.xml", "*.xml", "b/", "c",
                                           "*c",    "*",      "a",     "x/", "*/a.xml"};
  const std::vector<std::string> needles = {"ab", "abc", "bca", "ca", "zz"};
  std::mt19937 random(11);
  // Draws one element uniformly from the given list using the shared generator.
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  int held = 0;
  int failed = 0;
  for (int round = 0; round < 150; ++round) {
    std::vector<FixtureMember> members;
    // One to four members, each holding zero to five needles run together and stored or deflated
    // at random, so needles can also form across the joins.
    for (int count = 1 + static_cast<int>(random() % 4); count > 0; --count) {
      std::string content;
      for (int piece = static_cast<int>(random() % 6); piece > 0; --piece) content += pick(needles);
      members.push_back({pick(names), content, random() % 2 == 0});
    }
    std::vector<std::uint8_t> file = makeZip(members);
    std::vector<ContainerRequirements> sets;
    for (int count = 0; count < 12; ++count) {
      ContainerRequirements set;
      // One or two requirements. About two thirds of them carry bytes, with first from 0 to 3 and
      // span from 0 to 5.
      for (int size = 1 + static_cast<int>(random() % 2); size > 0; --size) {
        ContainerRequirement requirement = member(pick(wanted));
        if (random() % 3 != 0) {
          requirement.bytes = pick(needles);
          requirement.first = random() % 4;
          requirement.span = random() % 6;
        }
        set.push_back(requirement);
      }
      sets.push_back(set);
    }
    CountingSource source(file);
    IndexedStage stage(source, sets);
    for (const ContainerRequirements& set : sets) {
      // The reference reads through its own source, so its reads never count against the stage's
      // source.
      MemoryByteSource plain(file);
      bool expected = testing::holdsByReference(plain, set);
      (expected ? held : failed) += 1;
      // A set that holds is never turned away before it is asked.
      if (expected) {
        EXPECT_TRUE(stage.mayHold(set)) << "round " << round;
      }
      EXPECT_EQ(stage.holds(set), expected) << "round " << round << " " << set.front().name;
    }
  }
  // These bounds make sure both verdicts were exercised many times.
  EXPECT_GT(held, 200);
  EXPECT_GT(failed, 200);
}

}  // namespace
}  // namespace zeph
