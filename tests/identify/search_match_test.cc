// Search windows and wildcards at the edges: where a pattern may start, files that end inside a
// window, end-anchored windows, alternatives, wildcards at either end; and the one-pass scan of
// the whole catalogue agreeing with a direct search of each window.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/doubtful_match.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "identify/pattern_matcher.h"
#include "identify/search_scan.h"
#include "support/format_fixtures.h"
#include "support/indexed_identify.h"
#include "support/reference_identify.h"

namespace zeph {
namespace {

using testing::identifyBytes;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A format compiled from property lines, as the pattern compiler would from a format's body;
// "#optional" after the first line makes the remaining ones optional as the compiler would.
std::unique_ptr<FormatRecord> compileFormat(const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat("Probe", ".p", lines, &rejected);
  EXPECT_EQ(rejected, std::vector<std::string>{});
  return format;
}

FormatCatalogue catalogueOf(std::unique_ptr<FormatRecord> format) {
  FormatCatalogue catalogue;
  catalogue.headBufferSize = std::max<std::uint32_t>(format->headExtent, kMinHeadBufferSize);
  catalogue.tailBufferSize = std::max<std::uint32_t>(format->tailExtent, kMinTailBufferSize);
  AnchorList list = format->tailExtent != 0 ? AnchorList::end : AnchorList::start;
  catalogue.appendFormat(list, std::move(format));
  return catalogue;
}

struct EdgeCase {
  std::string label;
  std::vector<std::string> lines;
  std::string file;
  MatchResult expected;
};

TEST(SearchMatch, WindowEdges) {
  const std::string ab = "2..5:2 = \"AB\"";
  const std::string endAb = "-10..-4:2 = \"AB\"";
  const EdgeCase cases[] = {
      {"before the first start", {ab}, "ABxxxxxxxx", MatchResult::noMatch},
      {"at the first start", {ab}, "xxABxxxxxx", MatchResult::fullMatch},
      {"at the last start", {ab}, "xxxxxABxxx", MatchResult::fullMatch},
      {"after the last start", {ab}, "xxxxxxABxx", MatchResult::noMatch},
      {"file ending inside the window, pattern held", {ab}, "xxxAB", MatchResult::fullMatch},
      {"file ending inside the pattern", {ab}, "xxxxA", MatchResult::noMatch},
      {"file ending before the window", {ab}, "xA", MatchResult::noMatch},
      {"end window, farthest start", {endAb}, "xxABxxxxxxxx", MatchResult::fullMatch},
      {"end window, nearest start", {endAb}, "xxxxxxxxABxx", MatchResult::fullMatch},
      {"end window, too near the end", {endAb}, "xxxxxxxxxABx", MatchResult::noMatch},
      {"end window, too far from the end", {endAb}, "xABxxxxxxxxx", MatchResult::noMatch},
      {"end window, file shorter than the window", {endAb}, "ABxxxx", MatchResult::fullMatch},
      {"end window, file shorter than its nearest start", {endAb}, "ABx", MatchResult::noMatch},
      {"second alternative", {"0..8:3 = \"abc\"|\"XYZ\""}, "....XYZ..", MatchResult::fullMatch},
      {"no alternative", {"0..8:3 = \"abc\"|\"XYZ\""}, "....XYz..", MatchResult::noMatch},
      {"wildcards at both ends", {"0..6:4 = ?? 42 43 ??"}, "xxxABCD", MatchResult::fullMatch},
      {"first wildcard before the file", {"0..6:4 = ?? 42 43 ??"}, "BCDEFG", MatchResult::noMatch},
      {"last wildcard after the file", {"0..6:4 = ?? 42 43 ??"}, "xxxxxBC", MatchResult::noMatch},
      {"fixed wildcard",
       {"1:3 = 41 ?? 43"},
       "xA\xFF"
       "C",
       MatchResult::fullMatch},
      {"fixed wildcard, other byte differs",
       {"1:3 = 41 ?? 43"},
       "xA\xFF"
       "D",
       MatchResult::noMatch},
      {"window found, optional fixed pattern missing",
       {"0..4:2 = 4142", "10:1 = 5A"},
       "xxABxxxxxxQ",
       MatchResult::doubtful},
      {"fixed first pattern, optional window found",
       {"0:1 = 78", "0..9:2 = 5A5A"},
       "xxxxxxxxZZ",
       MatchResult::fullMatch},
      {"mandatory window missing",
       {"0..4:2 = 4142", "10:1 = 5A"},
       "xxxxxxABxxZ",
       MatchResult::noMatch},
  };
  for (const EdgeCase& test : cases) {
    SCOPED_TRACE(test.label);
    FormatCatalogue catalogue = catalogueOf(compileFormat(test.lines));
    const FormatRecord& format =
        catalogue.startList.empty() ? *catalogue.endList[0] : *catalogue.startList[0];
    EXPECT_EQ(matchFormat(format, bytesOf(test.file), bytesOf(test.file)), test.expected);

    IdentifyBuffers buffers(catalogue);
    MemoryByteSource source(bytesOf(test.file));
    IdentifyResult result = identifyBytes(catalogue, buffers, source, {false});
    IdentifyCode expectedCode = test.expected == MatchResult::fullMatch ? IdentifyCode::identified
                                : test.expected == MatchResult::doubtful
                                    ? IdentifyCode::doubtful
                                    : IdentifyCode::unknownFormat;
    EXPECT_EQ(result.code, expectedCode);
    EXPECT_EQ(result.record, expectedCode == IdentifyCode::unknownFormat ? nullptr : &format);
    // The explanation of a doubtful result agrees with a direct look at the whole file.
    std::uint8_t missing = missingOptionalSlots(format, bytesOf(test.file), bytesOf(test.file));
    EXPECT_EQ(result.missingSlots, expectedCode == IdentifyCode::doubtful ? missing : 0);
    if (expectedCode == IdentifyCode::doubtful) {
      EXPECT_NE(missing, 0);
    }
  }
}

TEST(SearchMatch, FirstFullMatchInListOrderStillDecides) {
  FormatCatalogue catalogue;
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  catalogue.appendFormat(AnchorList::start, compileFormat({"0..20:3 = \"XYZ\""}));
  catalogue.appendFormat(AnchorList::start, compileFormat({"0:1 = 61"}));
  std::string file = "a.......XYZ";
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytesOf(file));
  EXPECT_EQ(identifyBytes(catalogue, buffers, source).record, catalogue.startList[0].get());
}

// A window matches anywhere in its range; a format with "search = after-text" found by a search
// from the start claims a file only when the bytes before the place its first pattern occurs are
// text, since found behind binary bytes it lies inside something else.
TEST(SearchMatch, SearchFoundFormatClaimsAfterTextOnlyWhenItAsks) {
  struct Case {
    std::string label;
    std::string file;
    bool claimedAfterText;
  };
  const Case cases[] = {
      {"at the window's start", "<p>", true},
      {"after blank lines and a byte-order mark", "\xEF\xBB\xBF\r\n\n  <p>", true},
      {"after a tab, a form feed and a DOS end-of-file mark", "\t\f\x1A<p>", true},
      {"behind a ZIP local header", std::string("PK\x03\x04\x14\x00", 6) + "<p>", false},
      {"behind a zero byte", std::string("ab\0<p>", 6), false},
      {"behind 100 zero bytes", std::string(100, '\0') + "<p>", false},
      {"first occurrence behind binary bytes, a later one after text too",
       std::string("\x01<p>  <p>", 9), false},
      {"binary bytes only after it", std::string("<p>\x01\x02", 5), true},
  };
  for (const Case& test : cases) {
    for (bool afterText : {false, true}) {
      SCOPED_TRACE(test.label + (afterText ? " (after text)" : " (anywhere)"));
      std::vector<std::string> lines{"0..100:3 = \"<p>\""};
      if (afterText) lines.insert(lines.begin(), "search = after-text");
      FormatCatalogue catalogue = catalogueOf(compileFormat(lines));
      IdentifyBuffers buffers(catalogue);
      MemoryByteSource source(bytesOf(test.file));
      IdentifyResult result = identifyBytes(catalogue, buffers, source, {.textDetection = false});
      EXPECT_EQ(result.record == catalogue.startList[0].get(), test.claimedAfterText || !afterText);
    }
  }
  // A fixed first pattern is not searched for: what comes before a later search does not matter.
  FormatCatalogue fixed =
      catalogueOf(compileFormat({"search = after-text", "0:2 = \"PK\"", "2..20:3 = \"<p>\""}));
  IdentifyBuffers buffers(fixed);
  std::string zip("PK\x03\x04<p>", 7);
  MemoryByteSource source(bytesOf(zip));
  EXPECT_EQ(identifyBytes(fixed, buffers, source).record, fixed.startList[0].get());
}

// Random windows, wildcards and alternatives over a small alphabet, so that runs occur often
// and in every position: the scan must find exactly what a direct search of each window finds.
// Odd rounds draw on more letters and longer literals, so that runs begin with more distinct
// bytes than the scan looks for one at a time and, without wildcards, it steps over positions;
// their files get copies of the formats' alternatives planted at random places, so that matches
// still occur.
TEST(SearchMatch, OnePassScanAgreesWithADirectSearchOfEachWindow) {
  std::mt19937 random(13);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  int letters = 2;
  bool wildcards = true;
  auto letter = [&] { return static_cast<char>('a' + pick(0, letters - 1)); };
  auto literal = [&](int size) {
    std::string text;
    bool compared = false;
    for (int index = 0; index < size; ++index) {
      bool wildcard = wildcards && pick(0, 3) == 0 && (compared || index + 1 < size);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(letter()));
      text += wildcard ? std::string("??") : std::string(hex);
      compared = compared || !wildcard;
    }
    if (!compared) text.replace(0, 2, "61");
    return text;
  };
  int seen[3] = {};  // how often each result came up, so the cases are known to mix them
  for (int round = 0; round < 40; ++round) {
    letters = round % 2 == 0 ? 2 : 14;
    // Every fourth round has no wildcards and long literals: runs as long as the scan's step
    // allows.
    wildcards = round % 4 != 1;
    FormatCatalogue catalogue;
    for (int formatIndex = 0; formatIndex < 12; ++formatIndex) {
      std::vector<std::string> lines;
      for (int slot = 0, count = pick(1, 3); slot < count; ++slot) {
        int size = letters == 2 ? pick(1, 4) : pick(wildcards ? 1 : 4, 6);
        bool fromEnd = pick(0, 2) == 0;
        int first = pick(0, 30);
        int last = first + pick(0, 30);
        // From the end, the window "-A..-B" keeps every start at least `size` from the end.
        int from = fromEnd ? -(last + size) : first;
        int to = fromEnd ? -(first + size) : last;
        std::string position = std::to_string(from);
        position.append("..").append(std::to_string(to));
        std::string value = literal(size);
        if (pick(0, 2) == 0) value += " | " + literal(size);
        lines.push_back(position + ":" + std::to_string(size) + " = " + value);
      }
      auto format = compileFormat(lines);
      AnchorList list = format->tailExtent != 0 ? AnchorList::end : AnchorList::start;
      catalogue.appendFormat(list, std::move(format));
    }
    catalogue.headBufferSize = 128;
    catalogue.tailBufferSize = 128;
    SearchIndex searchIndex(catalogue);
    SearchScan scan;
    for (int fileIndex = 0; fileIndex < 20; ++fileIndex) {
      std::string file;
      for (int length = pick(0, 90); length > 0; --length) file += pick(0, 2) ? letter() : 'c';
      for (int planted = letters == 2 ? 0 : pick(0, 3); planted > 0 && !file.empty(); --planted) {
        AnchorList list = pick(0, 1) ? AnchorList::start : AnchorList::end;
        if (catalogue.list(list).empty()) continue;
        const auto& records = catalogue.list(list);
        const PatternBody& body =
            records[pick(0, static_cast<int>(records.size()) - 1)]->patterns[0].body;
        auto alternative = static_cast<std::size_t>(pick(0, body.alternativeCount() - 1));
        std::size_t at = static_cast<std::size_t>(pick(0, static_cast<int>(file.size()) - 1));
        for (std::size_t index = 0; index < body.length() && at + index < file.size(); ++index) {
          std::uint8_t byte = body.alternative(alternative)[index];
          file[at + index] = byte != 0 ? static_cast<char>(byte) : letter();
        }
      }
      scan.start(searchIndex);
      for (SearchPass pass : {SearchPass::leading, SearchPass::later}) {
        scan.make(pass, SearchEnd::head, bytesOf(file));
        scan.make(pass, SearchEnd::tail, bytesOf(file));
      }
      for (AnchorList list : {AnchorList::start, AnchorList::end}) {
        for (std::size_t index = 0; index < catalogue.list(list).size(); ++index) {
          const FormatRecord& format = *catalogue.list(list)[index];
          MatchResult direct = matchFormat(format, bytesOf(file), bytesOf(file));
          ++seen[static_cast<int>(direct)];
          ASSERT_EQ(matchFormat(format, bytesOf(file), bytesOf(file), scan.outcomes(list, index)),
                    direct)
              << "round " << round << " file \"" << file << "\" format " << index;
        }
      }
    }
  }
  EXPECT_GT(seen[static_cast<int>(MatchResult::noMatch)], 100);
  EXPECT_GT(seen[static_cast<int>(MatchResult::fullMatch)], 100);
  EXPECT_GT(seen[static_cast<int>(MatchResult::doubtful)], 100);
}

// The later windows of every format are looked for in one pass, made when the first format that
// has one is tried: the pass must read as far as any of them reaches, not only as far as the
// format that made it needs.
TEST(SearchMatch, LaterWindowsAreLookedForAsFarAsAnyReaches) {
  FormatCatalogue catalogue;
  for (const char* window : {"5000..5100:2 = \"zz\"", "9000..9100:2 = \"yy\""}) {
    auto format = compileFormat({"0:1 = 61", window});
    format->optionalCount = 0;
    catalogue.headBufferSize =
        std::max<std::uint32_t>(catalogue.headBufferSize, format->headExtent);
    catalogue.appendFormat(AnchorList::start, std::move(format));
  }
  catalogue.tailBufferSize = kMinTailBufferSize;
  std::string file(12000, 'a');
  file.replace(9050, 2, "yy");
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytesOf(file));
  EXPECT_EQ(identifyBytes(index, buffers, source, {false}).record, catalogue.startList[1].get());
}

// Catalogues whose windows share long runs of one letter, as the search index merges and files
// them: first and later windows from either end, patterns repeated word for word by other formats,
// wildcards and alternatives in what differs, over files made mostly of that letter. Identified
// through the index, every file must give what the plain reference gives.
TEST(SearchMatch, IndexAgreesWithTheReferenceOnWindowsSharingTheirBytes) {
  std::mt19937 random(17);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  // `size` bytes: a run of "a" then a few letters of a, b and c, some of them wildcards.
  auto body = [&](int size) {
    int shared = pick(1, size);
    std::string hex;
    for (int at = 0; at < size; ++at) {
      char letter = at < shared ? 'a' : static_cast<char>('a' + pick(0, 2));
      char byte[4];
      std::snprintf(byte, sizeof byte, "%02x ", static_cast<unsigned>(letter));
      hex += at > 0 && pick(0, 9) == 0 ? std::string("?? ") : std::string(byte);
    }
    return hex;
  };
  struct Window {
    int from = 0;
    int to = 0;
    int size = 0;
    std::string value;
    std::string line() const {
      return std::to_string(from) + ".." + std::to_string(to) + ":" + std::to_string(size) + " = " +
             value;
    }
  };
  auto window = [&] {
    int size = pick(1, 9);
    std::string value = body(size);
    if (pick(0, 3) == 0) value += "| " + body(size);
    bool fromEnd = pick(0, 2) == 0;
    int first = pick(0, 60);
    int last = first + pick(1, 60);
    return Window{fromEnd ? -(last + size) : first, fromEnd ? -(first + size) : last, size, value};
  };
  int named = 0;
  for (int round = 0; round < 30; ++round) {
    FormatCatalogue catalogue;
    std::vector<Window> written;
    for (int formatIndex = 0; formatIndex < 25; ++formatIndex) {
      std::vector<std::string> lines;
      if (pick(0, 2) == 0) lines.push_back(pick(0, 1) ? "0:1 = 61" : "1:2 = 6161");
      for (int count = pick(1, 3); count > 0; --count) {
        // Another format's window word for word (one entry for both), or its bytes in a window
        // that ends elsewhere (two entries).
        Window next = window();
        if (!written.empty() && pick(0, 2) == 0) {
          next = written[static_cast<std::size_t>(pick(0, static_cast<int>(written.size()) - 1))];
          if (pick(0, 1) == 0) next.to += next.from < 0 ? -1 : 1;
        }
        lines.push_back(next.line());
        written.push_back(next);
      }
      auto format = compileFormat(lines);
      format->optionalCount = static_cast<std::uint8_t>(pick(0, format->patternCount - 1));
      AnchorList list = format->tailExtent != 0 ? AnchorList::end : AnchorList::start;
      catalogue.appendFormat(list, std::move(format));
    }
    catalogue.headBufferSize = 256;
    catalogue.tailBufferSize = 256;
    CatalogueIndex index(catalogue);
    IdentifyBuffers buffers(catalogue);
    for (int fileIndex = 0; fileIndex < 40; ++fileIndex) {
      std::string file;
      for (int length = pick(0, 200); length > 0; --length) {
        file += pick(0, 5) == 0 ? static_cast<char>('b' + pick(0, 1)) : 'a';
      }
      MemoryByteSource source(bytesOf(file));
      IdentifyResult expected = testing::identifyByReference(catalogue, bytesOf(file), {false});
      IdentifyResult result = identifyBytes(index, buffers, source, {false});
      named += expected.record != nullptr;
      ASSERT_EQ(result.code, expected.code) << "round " << round << " file \"" << file << "\"";
      ASSERT_EQ(result.record, expected.record) << "round " << round << " file \"" << file << "\"";
      ASSERT_EQ(result.missingSlots, expected.missingSlots) << "round " << round;
    }
  }
  EXPECT_GT(named, 300);
}

}  // namespace
}  // namespace zeph
