// The candidate index and the lazy reads against the reference: for every catalogue of a table of
// awkward ones and for files built from each format's own patterns (whole, cut short, with one
// pattern broken, padded far out), identification through the index and the reference that
// tries every format with the whole head buffer filled at once must name the same format with
// the same code.
#include "identify/candidate_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "identify/builtin_catalogue.h"
#include "identify/byte_source.h"
#include "identify/file_probe.h"
#include "identify/identify_file.h"
#include "support/candidate_index_probe.h"
#include "support/counting_source.h"
#include "support/format_fixtures.h"
#include "support/reference_identify.h"

namespace zeph {
namespace {

using testing::addFormat;
using testing::Bytes;
using testing::CandidateIndexProbe;
using testing::makeFormat;
using testing::PatternSpec;

// Renders a result as its numeric code, the record's name when there is one, and the missing slot
// count when nonzero. One string comparison then checks all three, and a failure prints readable
// text. namesPatternFormat relies on the code being one digit followed by a space.
std::string name(const IdentifyResult& result) {
  std::string text = std::to_string(static_cast<int>(result.code));
  if (result.record != nullptr) {
    text += ' ';
    text += result.record->nameText();
  }
  if (result.missingSlots != 0) text += " lacking " + std::to_string(result.missingSlots);
  return text;
}
using testing::CountingSource;

// Every format's patterns written into files of several sizes: a file of exactly its extents,
// one byte short, padded, and far out; each also with one pattern broken in turn. Filler is
// random, so unrelated formats meet random bytes.
std::vector<Bytes> filesFor(const FormatCatalogue& catalogue, std::mt19937& random) {
  // Files every catalogue sees: an empty one, a single byte, and short text with both CRLF and LF
  // line ends.
  std::vector<Bytes> files{Bytes(), Bytes(1), Bytes().text(0, "plain text\r\nline two\n")};
  // About one byte in four is random and the rest are 'a', the byte most keys in the tables below
  // are made of, so filler often partly matches a pattern.
  auto fill = [&](std::size_t size) {
    Bytes bytes(size);
    for (std::size_t index = 0; index < size; ++index) {
      bytes[index] = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 'a');
    }
    return bytes;
  };
  // Writes one alternative of a pattern. The value passed in picks both the alternative (modulo
  // their count) and the place in the window (modulo span + 1). For a 0..10 window and value 14,
  // the shift is 14 % 11 = 3, so the bytes land at offset 3. A negative offset counts from the
  // file's end, and bytes outside the file are dropped, so a short file gets only part of a
  // pattern.
  auto write = [](Bytes& bytes, const PatternRecord& pattern, std::size_t alternative) {
    if (pattern.body.empty()) return;
    auto chosen = pattern.body.alternative(alternative % pattern.body.alternativeCount());
    // A search pattern goes somewhere inside its window, not always at its first offset.
    std::int64_t shift = static_cast<std::int64_t>(alternative % (pattern.windowSpan + 1u));
    std::int64_t at =
        shift + (pattern.offset >= 0 ? pattern.offset
                                     : static_cast<std::int64_t>(bytes.size()) + pattern.offset);
    for (std::size_t index = 0; index < chosen.size(); ++index) {
      std::int64_t position = at + static_cast<std::int64_t>(index);
      if (position >= 0 && static_cast<std::size_t>(position) < bytes.size()) {
        bytes[static_cast<std::size_t>(position)] = chosen[index];
      }
    }
  };
  for (AnchorList which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& format : catalogue.list(which)) {
      // At least 1, so extent - 1 cannot wrap around for a format whose extents are both zero.
      std::size_t extent = std::max<std::size_t>({format->headExtent, format->tailExtent, 1});
      // Sizes one short of the extent, exact, padded by 7, and far past it.
      for (std::size_t size : {extent - 1, extent, extent + 7, extent + 40000}) {
        // Only the first kMaxPatterns slots are written, which keeps a record claiming nine
        // patterns within that cap.
        std::size_t slots = std::min<std::size_t>(format->patternCount, kMaxPatterns);
        // broken runs one past the last slot: broken == slots leaves every pattern whole, and any
        // lower value leaves that slot as filler.
        for (std::size_t broken = 0; broken <= slots; ++broken) {
          Bytes bytes = fill(size);
          for (std::size_t slot = 0; slot < slots; ++slot) {
            // size + slot varies the alternative and the window shift between files and between
            // patterns.
            if (slot != broken) write(bytes, format->patterns[slot], size + slot);
          }
          files.push_back(std::move(bytes));
        }
      }
    }
  }
  return files;
}

// True when a rendered result names one of the catalogue's own formats. The first two characters
// (code digit and space) are skipped and the rest is compared with each name, so a result that
// carries a lacking count never counts.
bool namesPatternFormat(const FormatCatalogue& catalogue, const std::string& result) {
  for (AnchorList which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& format : catalogue.list(which)) {
      if (result.size() > 2 && result.substr(2) == format->nameText()) return true;
    }
  }
  return false;
}

// A labelled builder that fills an empty catalogue.
struct CatalogueCase {
  std::string label;
  std::function<void(FormatCatalogue&)> build;
};

// Adds a format built from fixed-offset patterns; optionalCount goes to makeFormat as given, -1
// when left out.
void add(FormatCatalogue& catalogue, AnchorList list, std::string_view name,
         const std::vector<PatternSpec>& patterns, int optionalCount = -1) {
  addFormat(catalogue, list, makeFormat(name, patterns, optionalCount));
}

// A format written as pattern lines (windows and wildcards among them), the first mandatory and
// the rest optional, filed in the list its patterns take it to unless it is a last-list format.
void addLines(FormatCatalogue& catalogue, std::string_view name,
              const std::vector<std::string>& lines, bool last = false) {
  // Any line the compiler rejects fails the test, so a table entry cannot silently lose a pattern.
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat(name, ".p", lines, &rejected);
  ASSERT_EQ(rejected, std::vector<std::string>{});
  AnchorList list = testing::listFor(*format, last);
  addFormat(catalogue, list, std::move(format));
}

// Built once and shared by every run of the agreement test; each builder fills a fresh catalogue.
const std::vector<CatalogueCase>& catalogueCases() {
  static const std::vector<CatalogueCase> cases = {
      {"one first pattern shared by many formats, partial and full matches interleaved",
       [](FormatCatalogue& catalogue) {
         // Six formats share the key SHARED at 0. The byte at 8 repeats every three formats and
         // the optional count alternates between 2 and 1, so formats with one key differ only in
         // later patterns or in how many may be missing. The last format's key SHAR is a prefix of
         // SHARED.
         for (int index = 0; index < 6; ++index) {
           std::string second(1, static_cast<char>('0' + index % 3));
           add(catalogue, AnchorList::start, "Shared " + std::to_string(index),
               {{0, {"SHARED"}}, {8, {second}}, {9, {"!"}}}, index % 2 == 0 ? 2 : 1);
         }
         add(catalogue, AnchorList::start, "Shared prefix", {{0, {"SHAR"}}, {12, {"x"}}});
       }},
      {"formats of one first pattern told apart by a later pattern they need, or may lack",
       [](FormatCatalogue& catalogue) {
         // All share PK at 0 and differ in a later pattern: one with two alternatives, one longer
         // than a key, one far out at 5000, one at the file's end, or one holding a wildcard. One
         // format is in the last list.
         add(catalogue, AnchorList::start, "Needs either", {{0, {"PK"}}, {6, {"one", "two"}}}, 0);
         add(catalogue, AnchorList::start, "Needs second", {{0, {"PK"}}, {6, {"one"}}}, 0);
         add(catalogue, AnchorList::start, "Second optional", {{0, {"PK"}}, {6, {"two"}}}, 1);
         add(catalogue, AnchorList::start, "Needs third", {{0, {"PK"}}, {3, {"a"}}, {9, {"xy"}}},
             0);
         add(catalogue, AnchorList::start, "Longer than a key", {{0, {"PK"}}, {2, {"abcdefg"}}}, 0);
         add(catalogue, AnchorList::start, "Needs far", {{0, {"PK"}}, {5000, {"far"}}}, 0);
         add(catalogue, AnchorList::end, "Needs end", {{0, {"PK"}}, {-3, {"end"}}}, 0);
         addLines(catalogue, "Wildcard lead", {"0:2 = \"PK\"", "6:3 = ?? 6E 65"});
         // addLines makes every pattern after the first optional; a count of 0 makes the wildcard
         // pattern required.
         catalogue.startList.back()->optionalCount = 0;
         addLines(catalogue, "Masked tail", {"0:2 = \"PK\"", "6:3 = 6F 6E ??"});
         catalogue.startList.back()->optionalCount = 0;
         add(catalogue, AnchorList::last, "Last needs second", {{0, {"PK"}}, {6, {"two"}}}, 0);
       }},
      {"formats of one key interleaved with formats of another",
       [](FormatCatalogue& catalogue) {
         // Formats keyed by ab at 0 and cd at 2 alternate in declaration order. The end list mixes
         // end-anchored first patterns with start-anchored ones.
         add(catalogue, AnchorList::start, "Lead partial", {{0, {"ab"}}, {6, {"Q"}}});
         add(catalogue, AnchorList::start, "Second key", {{2, {"cd"}}});
         add(catalogue, AnchorList::start, "Lead full", {{0, {"ab"}}, {2, {"cd"}}});
         add(catalogue, AnchorList::end, "End lead", {{-2, {"cd"}}, {0, {"x"}}});
         add(catalogue, AnchorList::end, "End second", {{0, {"ab"}}, {-2, {"cd"}}});
         add(catalogue, AnchorList::end, "End lead again", {{-2, {"cd"}}});
       }},
      {"a crowded offset, whose keys are filtered by their first two bytes",
       [](FormatCatalogue& catalogue) {
         // Forty three-byte keys: 'a', one of twenty letters, then the index byte. Formats index
         // and index + 20 therefore share their first two bytes and differ only in the third. Each
         // has a second alternative starting with zz, and they alternate between the start and end
         // lists.
         for (int index = 0; index < 40; ++index) {
           std::string key{'a', static_cast<char>('a' + index % 20), static_cast<char>(index)};
           add(catalogue, index % 2 == 0 ? AnchorList::start : AnchorList::end,
               "Crowded " + std::to_string(index), {{0, {key, "zz" + key.substr(2)}}, {-1, {"a"}}});
         }
         // Keys of one and two bytes at the same offset as the crowded three-byte ones.
         add(catalogue, AnchorList::start, "One byte among them", {{0, {"b"}}, {1, {"a"}}});
         add(catalogue, AnchorList::end, "Short file key", {{0, {"ab"}}, {-1, {"b"}}});
       }},
      {"alternatives with keys short, long, shared and distinct",
       [](FormatCatalogue& catalogue) {
         // Alternatives of one byte, of three bytes at offset 1, of six bytes sharing four leading
         // bytes, of two bytes at offset 2, and a 300-byte run of 'a'.
         add(catalogue, AnchorList::start, "One byte", {{0, {"\x01", "\x02", "a"}}});
         add(catalogue, AnchorList::start, "Three bytes", {{1, {"aaa", "bcd"}}, {5, {"z"}}});
         add(catalogue, AnchorList::start, "Same lead", {{0, {"abcdXX", "abcdYY", "abcdZZ"}}});
         add(catalogue, AnchorList::start, "Two offsets", {{0, {"ab"}}, {2, {"cd", "aa"}}});
         add(catalogue, AnchorList::start, "Long", {{3, {std::string(300, 'a')}}});
       }},
      {"end-anchored first patterns, the last list and a pattern past the file's end",
       [](FormatCatalogue& catalogue) {
         // End-anchored first patterns, formats in the last list, and end-list formats whose first
         // pattern is anchored at the start.
         add(catalogue, AnchorList::end, "Trailer", {{-4, {"TEND", "aaaa"}}, {0, {"T"}}});
         add(catalogue, AnchorList::end, "Overhang", {{-2, {"ab\0\0"}}});
         add(catalogue, AnchorList::end, "Start then end", {{0, {"aa"}}, {-1, {"a"}}});
         add(catalogue, AnchorList::end, "Far end", {{-200, {"FAR"}}, {-1, {"!"}}});
         add(catalogue, AnchorList::last, "Last start", {{0, {"a"}}, {1, {"Q"}}});
         add(catalogue, AnchorList::last, "Last end", {{-3, {"aaa"}}, {0, {"a"}}}, 0);
         add(catalogue, AnchorList::start, "Start partial", {{0, {"aa"}}, {5, {"\x7f"}}});
       }},
      {"optional patterns in every position",
       [](FormatCatalogue& catalogue) {
         // One pattern list registered with optional counts 0 to 3, and a count of 9 over only two
         // patterns.
         std::vector<PatternSpec> patterns{{0, {"OPT"}}, {3, {"a"}}, {4, {"b"}}, {-1, {"c"}}};
         for (int optional = 0; optional < 4; ++optional) {
           add(catalogue, AnchorList::end, "Optional " + std::to_string(optional), patterns,
               optional);
         }
         add(catalogue, AnchorList::start, "Optional count too big", {{0, {"OP"}}, {9, {"a"}}}, 9);
       }},
      {"extents larger than the file and patterns past the head buffer",
       [](FormatCatalogue& catalogue) {
         // An extent wider than its one pattern needs, at the head and at the tail.
         auto wide = makeFormat("Wide extent", {{0, {"aa"}}});
         wide->headExtent = 600;
         addFormat(catalogue, AnchorList::start, std::move(wide));
         auto wideTail = makeFormat("Wide tail", {{-2, {"aa"}}});
         wideTail->tailExtent = 300;
         addFormat(catalogue, AnchorList::end, std::move(wideTail));
         add(catalogue, AnchorList::start, "Past buffer", {{0, {"a"}}, {150, {"a"}}});
         catalogue.headBufferSize = 128;  // smaller than the formats reach: they cannot match
         catalogue.tailBufferSize = 32;
         add(catalogue, AnchorList::start, "Late", {{200, {"aaaa"}}});
         // Adding a format raises headBufferSize to cover its patterns, as the 64 KiB and 128 KiB
         // asserts below show, so it is set back to 128 after Late's pattern at 200.
         catalogue.headBufferSize = 128;
       }},
      {"far signatures and a format that starts near and ends far",
       [](FormatCatalogue& catalogue) {
         // Signatures at offsets far past the first read, and one format needing bytes at both 0
         // and 5000.
         add(catalogue, AnchorList::start, "Disc image", {{32769, {"CD001"}}});
         add(catalogue, AnchorList::start, "Superblock past 64 KiB", {{65600, {"_BHRfS_M"}}});
         add(catalogue, AnchorList::start, "Ext file system", {{1080, {"\x53\xef"}}});
         add(catalogue, AnchorList::start, "Tape archive", {{257, {"ustar"}}});
         add(catalogue, AnchorList::start, "Near and far", {{0, {"aa"}}, {5000, {"a"}}});
       }},
      {"records no index key describes",
       [](FormatCatalogue& catalogue) {
         // Before and After bracket records with an emptied first pattern, with no patterns, with
         // nine patterns, and with a negative first offset in the start list, so candidate order
         // around records without a key is checked.
         add(catalogue, AnchorList::start, "Before", {{0, {"a"}}, {1, {"Z"}}});
         auto empty = makeFormat("Empty body", {{0, {"a"}}, {1, {"a"}}});
         empty->patterns[0].body = PatternBody();
         addFormat(catalogue, AnchorList::start, std::move(empty));
         auto none = makeFormat("No patterns", {{0, {"a"}}});
         none->patternCount = 0;
         addFormat(catalogue, AnchorList::start, std::move(none));
         auto tooMany = makeFormat("Nine patterns", {{0, {"a"}}});
         tooMany->patternCount = 9;
         addFormat(catalogue, AnchorList::last, std::move(tooMany));
         add(catalogue, AnchorList::start, "Negative in start list", {{-1, {"a"}}});
         add(catalogue, AnchorList::start, "After", {{0, {"a"}}, {1, {"a"}}});
       }},
      {"search windows and wildcards in first patterns, among keyed formats of the same bytes",
       [](FormatCatalogue& catalogue) {
         // Windowed and wildcard first patterns over the same 'a' and 'b' bytes as fixed keyed
         // formats, in the start, end and last lists, plus a fixed key followed by a far window.
         addLines(catalogue, "Window", {"1..40:2 = \"ab\"", "0:1 = 61"});
         addLines(catalogue, "Fixed same bytes", {"3:2 = \"ab\"", "9:1 = 61"});
         addLines(catalogue, "Window alternatives", {"0..9:3 = \"aab\" | \"Zab\""});
         addLines(catalogue, "Leading wildcard", {"0:3 = ?? 61 62", "5:1 = 61"});
         addLines(catalogue, "Inner wildcard", {"2:4 = 61 ?? 62 61", "0:1 = 61"});
         addLines(catalogue, "Wildcard window", {"0..20:3 = 61 ?? 62"});
         addLines(catalogue, "End window", {"-30..-3:3 = \"aab\"", "0:1 = 61"});
         addLines(catalogue, "Start window, end pattern", {"0..12:2 = \"ba\"", "-2:2 = \"ab\""});
         addLines(catalogue, "Last window", {"-20..-2:2 = \"ab\""}, true);
         addLines(catalogue, "Last fixed", {"0:1 = 61", "1..5:1 = 7A"}, true);
         addLines(catalogue, "Near key, far window", {"0:2 = \"ab\"", "5000..5100:2 = \"zz\""});
       }},
      {"header fields turned around by the analysis, seen by head and tail patterns",
       [](FormatCatalogue& catalogue) {
         // Two ELF-headed formats whose second pattern holds the same two bytes in opposite
         // orders, one read at 16 from the head and one at -40 from the tail.
         add(catalogue, AnchorList::start, "Swapped type",
             {{0,
               {"\x7f"
                "ELF"}},
              {16, {"\x02\x00"}}},
             0);
         add(catalogue, AnchorList::end, "Tail of small ELF",
             {{0,
               {"\x7f"
                "ELF"}},
              {-40, {"\x00\x02"}}},
             0);
       }},
  };
  return cases;
}

// Files the pattern writer does not make: an ELF header marked big-endian with big-endian fields,
// an MZ file whose 0x3C field points 40000 bytes in to PE, a 600-byte file starting with byte
// 0x80, and two files with bytes where a later pattern has a wildcard.
std::vector<Bytes> extraFiles() {
  Bytes bigEndianElf(64);
  bigEndianElf
      .text(0,
            "\x7f"
            "ELF")
      .u8(4, 1)
      .u8(5, 2)
      .u8(6, 1)
      .u16be(16, 2)
      .u32be(20, 1);
  Bytes farMz(70000);
  farMz.text(0, "MZ").u32(0x3C, 40000).text(40000, "PE");
  Bytes omf(600);
  omf.u8(0, 0x80).u16(1, 0x100);
  // Bytes where a wildcard of a later pattern stands, other than the pattern's own filler.
  Bytes wildcardOne(12);
  wildcardOne.text(0, "PK").text(6, "onZ");
  Bytes wildcardTwo(12);
  wildcardTwo.text(0, "PK").text(6, "Zne");
  return {bigEndianElf, farMz, omf, wildcardOne, wildcardTwo};
}

TEST(CandidateIndex, AgreesWithTheReferenceOnEveryCatalogue) {
  // A fixed seed, so every run builds the same files.
  std::mt19937 random(11);
  for (const CatalogueCase& test : catalogueCases()) {
    SCOPED_TRACE(test.label);
    FormatCatalogue catalogue;
    test.build(catalogue);
    // The index and buffers are built once per catalogue and reused for every file, so nothing
    // from one file may carry over to the next.
    CatalogueIndex index(catalogue);
    IdentifyBuffers indexed(catalogue);
    std::vector<Bytes> files = filesFor(catalogue, random);
    for (Bytes& extra : extraFiles()) files.push_back(std::move(extra));
    int patternResults = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
      // Each file is identified twice, with text detection on and off.
      for (bool textDetection : {true, false}) {
        SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(files[file].size()) +
                     " bytes");
        IdentifyOptions options{textDetection};
        MemoryByteSource first(files[file].span());
        // The reference tries every format with the whole head buffer read at once. The index must
        // give the same code, record and missing count.
        std::string expected =
            name(testing::identifyByReference(catalogue, files[file].span(), options));
        EXPECT_EQ(name(identifyBytes(index, indexed, first, options)), expected);
        if (namesPatternFormat(catalogue, expected)) {
          ++patternResults;
        }
      }
    }
    // The files are built to make the formats match: a table whose formats never match shows
    // nothing about the index.
    EXPECT_GT(patternResults, 0);
  }
}

// Formats 2 (emptied body), 3 (no patterns) and 5 (leading wildcard) have no key and are always
// tried. Format 4, whose first pattern is a window, is fed by the search pass. The keyed formats
// 0, 1 and 6 have first patterns at offsets 0 and 7 and make two key groups; format 6 keys on its
// 0x61 byte before the wildcard.
TEST(CandidateIndex, RoutesEachFormatByItsFirstPattern) {
  FormatCatalogue catalogue;
  add(catalogue, AnchorList::start, "Keyed", {{0, {"ab", "cd"}}});
  add(catalogue, AnchorList::start, "Keyed elsewhere", {{7, {"abcdef"}}});
  auto empty = makeFormat("Empty", {{0, {"a"}}});
  empty->patterns[0].body = PatternBody();
  addFormat(catalogue, AnchorList::start, std::move(empty));
  auto none = makeFormat("None", {{0, {"a"}}});
  none->patternCount = 0;
  addFormat(catalogue, AnchorList::start, std::move(none));

  addLines(catalogue, "Window", {"0..9:2 = \"ab\""});
  addLines(catalogue, "Leading wildcard", {"0:2 = ?? 61"});
  addLines(catalogue, "Wildcard after a key byte", {"7:3 = 61 ?? 62"});

  CandidateIndex index(catalogue.startList);
  EXPECT_EQ(CandidateIndexProbe::keyGroupCount(index), 2u);
  EXPECT_EQ(std::vector<std::uint32_t>(index.alwaysTried().begin(), index.alwaysTried().end()),
            (std::vector<std::uint32_t>{2, 3, 5}));
  EXPECT_EQ(std::vector<std::uint32_t>(index.searchFed().begin(), index.searchFed().end()),
            (std::vector<std::uint32_t>{4}));
}

// Search-fed formats are candidates only when the search pass found their first pattern, and a
// wildcard never becomes part of a key.
TEST(CandidateIndex, TriesSearchFedFormatsOnlyWhenFound) {
  FormatCatalogue catalogue;
  addLines(catalogue, "Found", {"0..9:2 = \"zz\""});
  addLines(catalogue, "Not found", {"0..9:2 = \"qq\""});
  addLines(catalogue, "Keyed before a wildcard", {"0:3 = 61 ?? 62"});
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  Bytes bytes = Bytes().text(0, "aXb..zz");
  MemoryByteSource source(bytes.span());
  // The search pass must run over the head before candidates are listed, since search-fed formats
  // are added only from its first-pattern hits.
  FileProbe probe(source, buffers);
  ASSERT_TRUE(probe.readFirst());
  buffers.search.start(index.search());
  buffers.search.make(SearchPass::leading, SearchEnd::head, probe.head());
  std::vector<std::uint32_t> out;
  CandidateIndexProbe::candidates(index.list(AnchorList::start), probe,
                                  buffers.search.firstPatternHits(AnchorList::start), out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 2}));
}

TEST(CandidateIndex, ListsCandidatesInDeclarationOrderOnce) {
  FormatCatalogue catalogue;
  add(catalogue, AnchorList::start, "Short", {{0, {"a"}}});
  add(catalogue, AnchorList::start, "Twice", {{0, {"abXX1", "abXX2"}}});  // one key for both
  add(catalogue, AnchorList::start, "Other", {{0, {"qq"}}});
  add(catalogue, AnchorList::start, "Late key", {{5, {"zz"}}});
  add(catalogue, AnchorList::start, "Short again", {{0, {"a"}}});
  CandidateIndex index(catalogue.startList);

  Bytes bytes = Bytes().text(0, "abXX1zz");
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytes.span());
  FileProbe probe(source, buffers);
  ASSERT_TRUE(probe.readFirst());
  // The 99 is gone from the result, so candidates replaces what out held instead of appending.
  std::vector<std::uint32_t> out{99};
  // No search hits are passed, since every format here is keyed.
  CandidateIndexProbe::candidates(index, probe, {}, out);
  // Twice's two alternatives share one key, so it is listed once. Other's qq is absent, and Late
  // key's zz sits at 5. The output keeps declaration order.
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 3, 4}));
}

// A catalogue like the shipped one plus the far signatures that raise its head buffer to 64 KiB.
FormatCatalogue farCatalogue() {
  // The disc-image key at 32769 is what raises the head buffer to 64 KiB.
  FormatCatalogue catalogue;
  add(catalogue, AnchorList::start, "Zip", {{0, {"PK\3\4"}}});
  add(catalogue, AnchorList::start, "Tape archive", {{257, {"ustar"}}});
  add(catalogue, AnchorList::start, "Ext file system", {{1080, {"\x53\xef"}}});
  add(catalogue, AnchorList::start, "Disc image", {{32769, {"CD001"}}});
  add(catalogue, AnchorList::end, "Zip end", {{-22, {"PK\5\6"}}});
  return catalogue;
}

TEST(LazyReads, ASmallFileIsReadOnceAndOnlyAsFarAsItReaches) {
  FormatCatalogue catalogue = farCatalogue();
  ASSERT_EQ(catalogue.headBufferSize, 65536u);
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  Bytes bytes = Bytes(700);
  CountingSource source(bytes.span());
  // Zero bytes make a binary file. The first read already holds all 700 bytes, so nothing more is
  // fetched.
  EXPECT_EQ(name(identifyBytes(index, buffers, source)),
            name({IdentifyCode::identified, &builtinRecord(BuiltinFormat::binaryFile)}));
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(source.bytesAsked, 700u);
}

TEST(LazyReads, FarBytesAreFetchedOnlyWhenAFormatNeedsThem) {
  FormatCatalogue catalogue = farCatalogue();
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);

  // Long enough to reach the disc-image key offset, but holding no signature.
  Bytes plain(40000);
  CountingSource plainSource(plain.span());
  identifyBytes(index, buffers, plainSource);
  // The first page, a few bytes where the disc-image key would be, the tail: never the 64 KiB
  // head buffer.
  EXPECT_EQ(plainSource.reads, 3);
  EXPECT_EQ(plainSource.bytesAsked, kFirstReadSize + 16u + 32u);

  // With the key present at 32769, the disc image matches.
  Bytes disc = Bytes(40000).text(32769, "CD001");
  CountingSource discSource(disc.span());
  IdentifyResult result = identifyBytes(index, buffers, discSource);
  ASSERT_NE(result.record, nullptr);
  EXPECT_EQ(result.record->nameText(), "Disc image");
  // The head grows to the end of the disc-image signature, not to the end of the head buffer.
  EXPECT_LE(discSource.farthest, 32769u + 16u);
}

// A superblock past 64 KiB is found through its key alone, and the head grows to it only for a
// file that holds the key.
TEST(LazyReads, ASignaturePast64KiBIsLookedUpByItsKey) {
  FormatCatalogue catalogue = farCatalogue();
  add(catalogue, AnchorList::start, "Btrfs", {{65600, {"_BHRfS_M"}}});
  ASSERT_EQ(catalogue.headBufferSize, 131072u);
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);

  Bytes plain(70000);
  CountingSource plainSource(plain.span());
  identifyBytes(index, buffers, plainSource);
  // The first page, 16 bytes at each far key (32769 and 65600), and the 32-byte tail.
  EXPECT_EQ(plainSource.reads, 4);
  EXPECT_EQ(plainSource.bytesAsked, kFirstReadSize + 16u + 16u + 32u);

  Bytes volume = Bytes(70000).text(65600, "_BHRfS_M");
  CountingSource volumeSource(volume.span());
  IdentifyResult result = identifyBytes(index, buffers, volumeSource);
  ASSERT_NE(result.record, nullptr);
  EXPECT_EQ(result.record->nameText(), "Btrfs");
  // The signature ends at 65600 + 8 = 65608; reading may go at most 16 bytes past that.
  EXPECT_LE(volumeSource.farthest, 65608u + 16u);

  // The file ends at 65607 with only six of the eight signature bytes, so Btrfs cannot match and
  // the zero filler makes it binary.
  Bytes cut = Bytes(65607).text(65600, "_BHRfS");
  MemoryByteSource cutSource(cut.span());
  EXPECT_EQ(name(identifyBytes(index, buffers, cutSource)),
            name({IdentifyCode::identified, &builtinRecord(BuiltinFormat::binaryFile)}));
}

// A head read on to the end of the file (here by a far search window) still leaves the tail
// patterns their bytes: the tail is read, not taken to be in the head already.
TEST(LazyReads, AHeadReadToTheEndStillGivesTheTail) {
  FormatCatalogue catalogue = farCatalogue();
  addLines(catalogue, "Far window", {"30000..30020:3 = \"FAR\""});
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  // Both sizes end before the window at 30000, so the head read runs to the end of the file; the
  // first size is one byte past the first read.
  for (std::size_t size : {kFirstReadSize + 1, std::size_t{20000}}) {
    Bytes zip = Bytes(size).text(size - 22, "PK\5\6");
    MemoryByteSource source(zip.span());
    IdentifyResult result = identifyBytes(index, buffers, source);
    ASSERT_NE(result.record, nullptr) << size;
    EXPECT_EQ(result.record->nameText(), "Zip end") << size;
  }
}

TEST(LazyReads, TextClassificationLooksAtNoMoreThan512Bytes) {
  // Far signatures make the head buffer 64 KiB; a control byte past 512 must not make a text
  // file binary, while one before it still does.
  FormatCatalogue catalogue = farCatalogue();
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  for (std::size_t controlAt : {511u, 512u}) {
    Bytes bytes(2000);
    // Lines of 49 'x' and a newline, so without the control byte the file is UNIX text.
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = at % 50 == 49 ? '\n' : 'x';
    bytes[controlAt] = 0x01;
    MemoryByteSource source(bytes.span());
    // A control byte at 511 lies in the first 512 bytes and makes the file binary; one at 512 lies
    // past them.
    BuiltinFormat expected =
        controlAt < 512 ? BuiltinFormat::binaryFile : BuiltinFormat::textFileUnix;
    EXPECT_EQ(identifyBytes(index, buffers, source).record, &builtinRecord(expected)) << controlAt;
  }
}

}  // namespace
}  // namespace zeph
