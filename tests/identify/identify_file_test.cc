/*
 * Checks how identification picks a result from a catalogue of pattern formats and from built-in
 * recognisers, with content held in memory behind a MemoryByteSource or written as a real file to
 * a temporary directory. The fixture adds formats to one of three anchor lists, and each
 * identification makes new IdentifyBuffers from the catalogue, so the buffers follow every format
 * added before the call. Results are checked by code and by record address. The tests cover empty,
 * unopenable and unreadable files, the order of the start, end and last lists, full against
 * partial matches and their missing optional slots, bounds of offsets and extents, malformed
 * records, sources that fail or misreport their size, threads sharing one catalogue, buffer reuse
 * across files, and files past 4 GiB.
 */
#include "identify/identify_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "identify/builtin_catalogue.h"
#include "support/format_fixtures.h"
#include "support/indexed_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::addFormat;
using testing::Bytes;
using testing::identifyBytes;
using testing::identifyFile;
using testing::makeFormat;
using testing::TempDir;

// Identifies the file at `path` with buffers sized for the catalogue as it is now.
IdentifyResult identifyPathIn(const FormatCatalogue& catalogue, const std::string& path,
                              const IdentifyOptions& options = {}) {
  // Made on each call rather than kept in the fixture, so that formats added earlier in the test
  // are counted when the buffers are sized.
  IdentifyBuffers buffers(catalogue);
  return identifyFile(catalogue, buffers, path, options);
}

// Each test gets a fresh temporary directory, catalogue and options; whatever a test sets in
// `options` applies to both identify and identifyPath.
class IdentifyFileTest : public ::testing::Test {
 protected:
  // Content is identified in memory; what only a file shows goes through identifyPath.
  IdentifyResult identify(std::string_view content) {
    IdentifyBuffers buffers(catalogue);
    // The characters of `content` are reinterpreted as bytes; the view lives only as long as the
    // call.
    MemoryByteSource source(
        {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
    return identifyBytes(catalogue, buffers, source, options);
  }

  IdentifyResult identifyPath(const std::string& path) {
    return identifyPathIn(catalogue, path, options);
  }

  // optionalCount -1 keeps the default of one mandatory first pattern; otherwise it is the number
  // of trailing patterns that are optional. The reference returned is the catalogue's own record,
  // whose address the results are compared with.
  const FormatRecord& add(AnchorList list, std::string_view name,
                          const std::vector<testing::PatternSpec>& patterns,
                          int optionalCount = -1) {
    return addFormat(catalogue, list, makeFormat(name, patterns, optionalCount));
  }

  // Records are compared by address, so two records with equal names still differ; the name check
  // only makes a failing comparison readable.
  void expectResult(const IdentifyResult& result, IdentifyCode code, const FormatRecord* record) {
    EXPECT_EQ(result.code, code);
    EXPECT_EQ(result.record, record);
    if (result.record != nullptr && record != nullptr) {
      EXPECT_EQ(result.record->nameText(), record->nameText());
    }
  }

  TempDir directory;
  FormatCatalogue catalogue;
  IdentifyOptions options;
};

// Built-in results are compared by address too, against the record builtinRecord hands out.
const FormatRecord* builtin(BuiltinFormat format) {
  return &builtinRecord(format);
}

constexpr IdentifyCode kSure = IdentifyCode::identified;
constexpr IdentifyCode kDoubtful = IdentifyCode::doubtful;

// ---- Empty, unknown and unopenable files -----------------------------------------------------

TEST_F(IdentifyFileTest, EmptyFileIsReportedBeforeAnythingElse) {
  // A format that matches a zero byte at offset 0 is present, and still an empty file gets the
  // emptyFile record, with or without text detection.
  add(AnchorList::last, "Anything", {{0, {"\0"}}});
  expectResult(identify(""), kSure, builtin(BuiltinFormat::emptyFile));
  options.textDetection = false;
  expectResult(identify(""), kSure, builtin(BuiltinFormat::emptyFile));
}

// With text detection off, neither printable text nor control bytes are classified, so a file no
// pattern matches has no record at all.
TEST_F(IdentifyFileTest, WithoutTextDetectionAnUnmatchedFileIsUnknown) {
  options.textDetection = false;
  expectResult(identify("plain words\n"), IdentifyCode::unknownFormat, nullptr);
  expectResult(identify(std::string_view("\0\1\2", 3)), IdentifyCode::unknownFormat, nullptr);
}

// Whether a text's charset is looked for changes nothing else: a sure match, a doubtful one and a
// classified text keep their format, and only the charset goes when nobody asked for it.
TEST_F(IdentifyFileTest, ATextsCharsetIsFoundOnlyWhenAsked) {
  // Both formats carry a text MIME type, so their matches count as texts whose charset can be
  // looked for.
  std::unique_ptr<FormatRecord> notes = makeFormat("Own notes", {{0, {"NOTE"}}});
  notes->mime = "text/x-own-notes";
  const FormatRecord& sure = addFormat(catalogue, AnchorList::start, std::move(notes));
  std::unique_ptr<FormatRecord> draft = makeFormat("Own draft", {{0, {"DRAFT"}}, {6, {"v2"}}});
  draft->mime = "text/x-own-draft";
  const FormatRecord& doubtful = addFormat(catalogue, AnchorList::start, std::move(draft));
  struct Case {
    std::string_view content;
    IdentifyCode code;
    const FormatRecord* record;
    TextCharset charset;
  };
  // The draft row holds "v1" at offset 6 instead of the optional "v2", so it matches only partly
  // and is doubtful; its two bytes past ASCII make it UTF-8.
  const Case kCases[] = {
      {"NOTE to self\n", kSure, &sure, TextCharset::usAscii},
      {"DRAFT v1 caf\xc3\xa9\n", kDoubtful, &doubtful, TextCharset::utf8},
      {"plain words\n", kSure, builtin(BuiltinFormat::textFileUnix), TextCharset::usAscii},
  };
  // The same rows run twice; only the charset may change between the runs, and it must be unknown
  // when not asked for.
  for (bool asked : {true, false}) {
    options.textCharset = asked;
    for (const Case& row : kCases) {
      IdentifyResult result = identify(row.content);
      expectResult(result, row.code, row.record);
      EXPECT_EQ(result.charset, asked ? row.charset : TextCharset::unknown) << row.content;
    }
  }
}

// A text whose first byte beyond US-ASCII lies far from its start, in the head's later part or in
// the tail, has the charset of that byte.
TEST_F(IdentifyFileTest, ATextsCharsetCountsEveryByteRead) {
  options.textCharset = true;
  // 3857 bytes of 'a' put the UTF-8 bytes late in the file rather than near its start.
  std::string late(3857, 'a');
  late += "caf\xC3\xA9\n";
  EXPECT_EQ(identify(late).charset, TextCharset::utf8);
  std::string atTheEnd(200000, 'a');
  // After 200000 bytes the lone 0xEF is followed by 'v', which is not a UTF-8 continuation byte,
  // so the text counts as ISO 8859-1.
  atTheEnd += "na\xEFve\n";
  EXPECT_EQ(identify(atTheEnd).charset, TextCharset::iso8859_1);
  std::string plain(200000, 'a');
  EXPECT_EQ(identify(plain).charset, TextCharset::usAscii);
}

TEST_F(IdentifyFileTest, OnlyRegularFilesAreOpened) {
  // A fifo, a dangling link, a directory, a missing path and /dev/null are all expected to give
  // cannotOpen with no record.
  std::string fifo = directory.pathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string brokenLink = directory.pathOf("broken");
  ASSERT_EQ(::symlink(directory.pathOf("nowhere").c_str(), brokenLink.c_str()), 0);
  std::string socketPath = directory.pathOf("socket");
  int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path has a fixed size and the path must fit with its terminator, so a long temporary path
  // leaves the socket case out.
  bool haveSocket = socketFd >= 0 && socketPath.size() < sizeof address.sun_path;
  if (haveSocket) {
    // The copy includes the terminating NUL.
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    haveSocket = ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }

  for (const std::string& path : {fifo, brokenLink, directory.path(), directory.pathOf("missing"),
                                  std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    expectResult(identifyPath(path), IdentifyCode::cannotOpen, nullptr);
  }
  // Checked only when a socket file could be bound at the path.
  if (haveSocket) expectResult(identifyPath(socketPath), IdentifyCode::cannotOpen, nullptr);
  if (socketFd >= 0) ::close(socketFd);
}

TEST_F(IdentifyFileTest, SymbolicLinkToARegularFileIsFollowed) {
  // Lines ended by "\n" alone classify as a Unix text once the link is followed.
  std::string target = directory.write("target", "a\nb\n");
  std::string link = directory.pathOf("link");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  expectResult(identifyPath(link), kSure, builtin(BuiltinFormat::textFileUnix));
}

TEST_F(IdentifyFileTest, UnreadableFileCannotBeOpened) {
  // The superuser can open a file whose mode is 0, so the expectation would not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  std::string path = directory.write("secret", "text\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  expectResult(identifyPath(path), IdentifyCode::cannotOpen, nullptr);
}

// ---- Order of the sources and the tie-breaks -------------------------------------------------

TEST_F(IdentifyFileTest, FirstFullMatchOfAListWins) {
  // Both formats match "ABCDEF"; the one appended first wins.
  const FormatRecord& first = add(AnchorList::start, "First", {{0, {"AB"}}});
  add(AnchorList::start, "Second", {{0, {"A"}}});
  expectResult(identify("ABCDEF"), kSure, &first);
}

// The start list is added last yet still wins, so the order of the lists counts, not the order of
// declaration.
TEST_F(IdentifyFileTest, FullMatchInTheStartListBeatsEarlierDeclaredEndAndLastFormats) {
  add(AnchorList::last, "Last", {{0, {"AB"}}});
  add(AnchorList::end, "End", {{-2, {"EF"}}});
  const FormatRecord& start = add(AnchorList::start, "Start", {{0, {"AB"}}});
  expectResult(identify("ABCDEF"), kSure, &start);
}

// Both formats match the last two bytes; the end list's wins because it is tried before the last
// list.
TEST_F(IdentifyFileTest, EndListIsTriedBeforeTheLastList) {
  add(AnchorList::last, "Last", {{-2, {"EF"}}});
  const FormatRecord& end = add(AnchorList::end, "End", {{-2, {"EF"}}});
  expectResult(identify("ABCDEF"), kSure, &end);
}

// Start partial matches "AB" but misses "xx" at 2; Last partial matches "A" but misses "x" at the
// last byte ("F"). The later partial replaces the earlier one as the candidate.
TEST_F(IdentifyFileTest, LastPartialMatchIsTheCandidate) {
  add(AnchorList::start, "Start partial", {{0, {"AB"}}, {2, {"xx"}}});
  const FormatRecord& last = add(AnchorList::last, "Last partial", {{0, {"A"}}, {-1, {"x"}}});
  expectResult(identify("ABCDEF"), kDoubtful, &last);
}

TEST_F(IdentifyFileTest, FullMatchLaterReplacesAPartialCandidate) {
  add(AnchorList::start, "Start partial", {{0, {"AB"}}, {2, {"xx"}}});
  // "DEF" ends "ABCDEF", so this full match in the end list outranks the partial match from the
  // start list.
  const FormatRecord& end = add(AnchorList::end, "End full", {{-3, {"DEF"}}});
  expectResult(identify("ABCDEF"), kSure, &end);
}

// A doubtful result names the optional patterns its bytes lack, found with the match itself: the
// candidate's own, never those of a candidate it replaced, and none for a full match. The start
// list's format half-matches every case first, its third pattern missing.
TEST_F(IdentifyFileTest, ADoubtfulResultCarriesTheOptionalPatternsItsBytesLack) {
  // This format matches "BO" and "X1" in every case and misses "zz" at 4, which would be bit 0b100
  // of its own mask; the "middle one" case expects 0b010, so its mask must not leak into Box's
  // result.
  add(AnchorList::start, "Start partial", {{0, {"BO"}}, {2, {"X1"}}, {4, {"zz"}}});
  const FormatRecord& box =
      add(AnchorList::end, "Box", {{0, {"BOX1"}}, {8, {"OK"}}, {-3, {"END"}}});
  struct Case {
    const char* what;
    std::string content;
    IdentifyCode code;
    std::uint8_t missingSlots;
  };
  // Bit n of missingSlots stands for pattern n of Box: bit 1 is "OK" at 8 and bit 2 is "END" at
  // the last three bytes; the first pattern is mandatory and has no bit.
  const Case cases[] = {
      {"all there", "BOX1....OK..END", kSure, 0},
      {"the middle one", "BOX1....no..END", kDoubtful, 0b010},
      {"the last one", "BOX1....OK..XYZ", kDoubtful, 0b100},
      {"both, though matching stops at the first", "BOX1....no..XYZ", kDoubtful, 0b110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IdentifyResult result = identify(c.content);
    expectResult(result, c.code, &box);
    EXPECT_EQ(result.missingSlots, c.missingSlots);
  }
}

TEST_F(IdentifyFileTest, SureBuiltinFormatIsNeverOverriddenByPatterns) {
  add(AnchorList::start, "Catches MZ", {{0, {"MZ"}}});
  // Three 512-byte pages with 100 bytes in the last give 2 * 512 + 100 = 1124, the file's size,
  // with a 4-paragraph header, so the DOS header is consistent and the built-in match is sure.
  Bytes dos(1124);
  dos.text(0, "MZ").u16(0x02, 100).u16(0x04, 3).u16(0x08, 4).u16(0x0C, 0xFFFF);
  expectResult(identifyPath(directory.write("dos", dos.span())), kSure,
               builtin(BuiltinFormat::dosExecutable));
}

// The built-in recogniser alone gives a doubtful DOS match, a partial pattern match then replaces
// it, and a full one makes it sure.
TEST_F(IdentifyFileTest, BuiltinCandidateYieldsToAnyPatternMatch) {
  // A control byte keeps the bytes from being text, which would otherwise outweigh the magic.
  const std::string mzText = "MZ is how this long line of bytes happens to begin, by chance.\x01\n";
  expectResult(identify(mzText), kDoubtful, builtin(BuiltinFormat::dosExecutable));

  const FormatRecord& partial = add(AnchorList::start, "MZ partly", {{0, {"MZ"}}, {2, {"??"}}});
  expectResult(identify(mzText), kDoubtful, &partial);

  const FormatRecord& full = add(AnchorList::last, "MZ text", {{0, {"MZ is"}}});
  expectResult(identify(mzText), kSure, &full);
}

// "zz" matches neither content, so with no candidate the bytes are classified: CRLF line ends give
// a DOS text and a NUL byte gives binary.
TEST_F(IdentifyFileTest, ClassificationRunsOnlyWithoutAnyCandidate) {
  add(AnchorList::start, "Other", {{0, {"zz"}}});
  expectResult(identify("a\r\nb\r\n"), kSure, builtin(BuiltinFormat::textFileDos));
  expectResult(identify(std::string_view("ab\0", 3)), kSure, builtin(BuiltinFormat::binaryFile));
}

// ---- Mandatory and optional patterns, alternatives -------------------------------------------

TEST_F(IdentifyFileTest, OnlyTheMandatoryPatternsDecideBetweenNoAndPartialMatch) {
  struct Case {
    std::string label;
    int optionalCount;  // -1: as without "#optional", only the first pattern mandatory
    std::string content;
    IdentifyCode code;  // kSure with the format, kDoubtful with it, or unknown without it
  };
  const Case cases[] = {
      {"default, all match", -1, "ABC", kSure},
      {"default, second differs", -1, "AxC", kDoubtful},
      {"default, third differs", -1, "ABx", kDoubtful},
      {"default, first differs", -1, "xBC", IdentifyCode::unknownFormat},
      {"optional after two, first differs", 1, "xBC", IdentifyCode::unknownFormat},
      {"optional after two, second differs", 1, "AxC", IdentifyCode::unknownFormat},
      {"optional after two, third differs", 1, "ABx", kDoubtful},
      {"optional after two, all match", 1, "ABC", kSure},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    // A fresh catalogue for each row, so that only the format "Three" can match.
    FormatCatalogue fresh;
    const FormatRecord& format =
        addFormat(fresh, AnchorList::start,
                  makeFormat("Three", {{0, {"A"}}, {1, {"B"}}, {2, {"C"}}}, test.optionalCount));
    // {false} sets the first member of IdentifyOptions; the expected unknownFormat for text
    // content such as "xBC" shows no text class is given.
    IdentifyResult result = identifyPathIn(fresh, directory.write("three", test.content), {false});
    EXPECT_EQ(result.code, test.code);
    EXPECT_EQ(result.record, test.code == IdentifyCode::unknownFormat ? nullptr : &format);
  }
}

// Three alternatives are allowed at offset 1; "xac" matches none of them and falls back to text.
TEST_F(IdentifyFileTest, AnyAlternativeOfAPatternMatches) {
  const FormatRecord& format = add(AnchorList::start, "Three ways", {{1, {"ab", "cd", "ef"}}});
  for (std::string_view content : {"xab", "xcd", "xef"}) {
    SCOPED_TRACE(content);
    expectResult(identify(content), kSure, &format);
  }
  expectResult(identify("xac"), kSure, builtin(BuiltinFormat::textFile));
}

// ---- Positions, extents and buffer bounds ----------------------------------------------------

TEST_F(IdentifyFileTest, OffsetMinusFourComparesTheLastFourBytes) {
  const FormatRecord& format = add(AnchorList::end, "Trailer", {{-4, {"TAIL"}}});
  expectResult(identify(std::string(300, 'x') + "TAIL"), kSure, &format);
  // With a trailing '.', the last four bytes are "AIL.", so the trailer no longer lines up.
  expectResult(identify(std::string(300, 'x') + "TAIL."), kSure, builtin(BuiltinFormat::textFile));
}

TEST_F(IdentifyFileTest, FileShorterThanTheTailBufferIsHeldWhole) {
  ASSERT_EQ(IdentifyBuffers(catalogue).tail.size(), 32u);
  // For a 10-byte file, -10 is offset 0 ("0123") and -1 is the final "9"; the 9-byte file is
  // shorter than the 10-byte extent, so it cannot match.
  const FormatRecord& format = add(AnchorList::end, "Ten", {{-10, {"0123"}}, {-1, {"9"}}});
  expectResult(identify("0123456789"), kSure, &format);
  expectResult(identify("123456789"), kSure, builtin(BuiltinFormat::textFile));
}

TEST_F(IdentifyFileTest, FileShorterThanAnExtentIsNeverMatched) {
  // Only the first pattern is mandatory, so without the size filter the zeros past the end of
  // the short file would make this a partial match.
  add(AnchorList::start, "Needs 20 bytes", {{0, {"ab"}}, {18, {"yz"}}});
  add(AnchorList::end, "Needs 12 from the end", {{-12, {"ab"}}});
  // "abcdefghij" has 10 bytes, fewer than the 20 and 12 that the two formats need.
  expectResult(identify("abcdefghij"), kSure, builtin(BuiltinFormat::textFile));
}

TEST_F(IdentifyFileTest, EndPatternReachingPastTheEndNeverMatches) {
  // The compiler accepts a pattern longer than its distance from the end; it must not match
  // bytes that are not the file's.
  auto format = makeFormat("Overhang", {{-2, {std::string("YZ\0\0", 4)}}});
  ASSERT_EQ(format->patterns[0].body.length(), 4);
  addFormat(catalogue, AnchorList::end, std::move(format));
  expectResult(identify(std::string(40, 'x') + "YZ"), kSure, builtin(BuiltinFormat::textFile));
}

TEST_F(IdentifyFileTest, MalformedRecordsNeverMatchAndNeverReadOutOfBounds) {
  auto tooMany = makeFormat("Nine patterns", {{0, {"a"}}});
  tooMany->patternCount = 9;
  auto none = makeFormat("No patterns", {{0, {"a"}}});
  none->patternCount = 0;
  auto missingBody = makeFormat("Missing body", {{0, {"a"}}, {1, {"b"}}}, 0);
  missingBody->patterns[1].body = PatternBody();
  auto negativeInStart = makeFormat("Start with end offset", {{-1, {"z"}}});
  negativeInStart->tailExtent = 0;
  auto pastTheBuffer = makeFormat("Past the head buffer", {{200, {"a"}}});
  pastTheBuffer->headExtent = 0;
  auto pastTheTail = makeFormat("Past the tail buffer", {{-100, {"a"}}});
  pastTheTail->tailExtent = 0;
  auto allOptional = makeFormat("All optional", {{0, {"q"}}}, 5);

  catalogue.appendFormat(AnchorList::start, std::move(tooMany));
  catalogue.appendFormat(AnchorList::start, std::move(none));
  catalogue.appendFormat(AnchorList::start, std::move(missingBody));
  catalogue.appendFormat(AnchorList::start, std::move(negativeInStart));
  catalogue.appendFormat(AnchorList::start, std::move(pastTheBuffer));
  catalogue.appendFormat(AnchorList::end, std::move(pastTheTail));
  catalogue.appendFormat(AnchorList::last, std::move(allOptional));
  // The content has 'a' at offset 0 and 'z' as its last byte, so several of these records would
  // match if their faults were ignored; none does and the file stays text.
  expectResult(identify(std::string(300, 'a') + "z"), kSure, builtin(BuiltinFormat::textFile));
}

TEST_F(IdentifyFileTest, MissingBodyInAnOptionalSlotIsAPartialMatch) {
  // With the default of only the first pattern mandatory, the empty body sits in an optional slot,
  // unlike the mandatory one above, so "a" at 0 gives a partial match.
  auto format = makeFormat("Half", {{0, {"a"}}, {1, {"b"}}});
  format->patterns[1].body = PatternBody();
  const FormatRecord& added = addFormat(catalogue, AnchorList::start, std::move(format));
  expectResult(identify("ab"), kDoubtful, &added);
}

// A 32-bit big-endian ELF header of the given type, version 1.
Bytes bigEndianElf(std::uint16_t type) {
  // Class 1 (32-bit), data 2 (big-endian) and version 1 follow the magic; e_type at 0x10 and
  // e_version at 0x14 are written big-endian.
  Bytes elf(128);
  elf.text(0,
           "\x7F"
           "ELF")
      .u8(4, 1)
      .u8(5, 2)
      .u8(6, 1)
      .u16be(0x10, type)
      .u32be(0x14, 1);
  return elf;
}

TEST_F(IdentifyFileTest, BigEndianElfFieldsAreSeenConvertedByPatternFormats) {
  Bytes elf = bigEndianElf(7);
  const FormatRecord& format =
      add(AnchorList::start, "ELF type 7",
          {{0x10, {std::string("\x07\x00", 2)}}, {0x14, {std::string("\x01\x00\x00\x00", 4)}}}, 0);
  expectResult(identifyPath(directory.write("elf", elf.span())), kSure, &format);
}

// The swap is done in buffers.head only; the caller's bytes stay as written, while the head holds
// type 2 little-endian.
TEST_F(IdentifyFileTest, ElfSwapTouchesOnlyTheIdentifiersBuffer) {
  Bytes elf = bigEndianElf(2);
  std::vector<std::uint8_t> bytes(elf.span().begin(), elf.span().end());
  const std::vector<std::uint8_t> original = bytes;
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytes);
  expectResult(identifyBytes(catalogue, buffers, source), kSure,
               builtin(BuiltinFormat::elfExecutable));
  EXPECT_EQ(bytes, original);
  EXPECT_EQ(buffers.head[0x10], 2);  // the swapped type, little-endian
}

// ---- Bytes that cannot be read -----------------------------------------------------------------

// Hands out the first `readable` bytes, then fails, as a disk or a /sys file may.
class FailingSource final : public ByteSource {
 public:
  // Any read that ends past `readable` fails; the bytes it does hand out are all 'a'.
  FailingSource(std::uint64_t size, std::uint64_t readable) : size_(size), readable_(readable) {}
  std::uint64_t size() const override { return size_; }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    if (position + buffer.size() > readable_) return std::nullopt;
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{'a'});
    return buffer.size();
  }

 private:
  std::uint64_t size_;
  std::uint64_t readable_;
};

TEST_F(IdentifyFileTest, AFailedReadIsAFileThatCannotBeOpenedNeverAFormat) {
  // The 'a' filler ends in "aa", so this format would match if a failed read were ignored.
  add(AnchorList::end, "Ends in aa", {{-2, {"aa"}}});
  struct Case {
    const char* what;
    std::uint64_t size;
    std::uint64_t readable;
  };
  // Readable 0 fails the first read; 65536 of 100000 fails the read near the end; 5 of 10 fails
  // even a short file read whole.
  for (const Case& c : {Case{"head read fails", 1000, 0}, Case{"tail read fails", 100000, 65536},
                        Case{"short file fails", 10, 5}}) {
    SCOPED_TRACE(c.what);
    IdentifyBuffers buffers(catalogue);
    FailingSource source(c.size, c.readable);
    expectResult(identifyBytes(catalogue, buffers, source), IdentifyCode::cannotOpen, nullptr);
  }
}

// Claims one size and holds other bytes: a file truncated in place after it was opened, or a
// file of /proc, whose size is 0 however much it holds.
class MisSizedSource final : public ByteSource {
 public:
  // Reads return whatever `content` holds, whatever size is claimed: a count of 0 at or past its
  // end.
  MisSizedSource(std::uint64_t claimed, std::string_view content)
      : claimed_(claimed), content_(content) {}
  std::uint64_t size() const override { return claimed_; }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    if (position >= content_.size()) return 0;
    std::size_t count = std::min(buffer.size(), content_.size() - position);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    return count;
  }

 private:
  std::uint64_t claimed_;
  std::string_view content_;
};

TEST_F(IdentifyFileTest, EmptinessIsDecidedByWhatTheFirstReadFinds) {
  struct Case {
    const char* what;
    std::uint64_t claimed;
    std::string_view content;
    IdentifyCode code;
    const FormatRecord* record;
  };
  // A claimed size of 0 with bytes behind it is read as text; a claimed 4000 with nothing behind
  // it is not called empty but cannotOpen.
  for (const Case& c : {
           Case{"really empty", 0, "", kSure, builtin(BuiltinFormat::emptyFile)},
           Case{"a /proc file", 0, "cpu MHz : 1\n", kSure, builtin(BuiltinFormat::textFileUnix)},
           Case{"shrank to nothing", 4000, "", IdentifyCode::cannotOpen, nullptr},
       }) {
    SCOPED_TRACE(c.what);
    IdentifyBuffers buffers(catalogue);
    MisSizedSource source(c.claimed, c.content);
    expectResult(identifyBytes(catalogue, buffers, source), c.code, c.record);
  }
}

TEST_F(IdentifyFileTest, AProcFileIsReadForWhatItHolds) {
  std::ifstream probe("/proc/self/status");
  if (!probe) GTEST_SKIP() << "no /proc here";
  expectResult(identifyPath("/proc/self/status"), kSure, builtin(BuiltinFormat::textFileUnix));
}

// ---- One catalogue, several identifiers
// ----------------------------------------------------------

// Each thread identifies its own files with its own buffers; the results must be those of a
// single-threaded run. Run under ThreadSanitizer in CI, which also catches any shared write.
TEST_F(IdentifyFileTest, TwoThreadsShareOneCatalogue) {
  // All formats are added before the threads start; afterwards the catalogue is only read, through
  // a const reference.
  const FormatRecord& zip = add(AnchorList::start, "Zip", {{0, {"PK"}}, {2, {"\x03\x04"}}});
  add(AnchorList::end, "Trailer", {{-4, {"TEND"}}});
  Bytes elf = bigEndianElf(3);
  std::vector<std::string> contents = {std::string("PK\x03\x04rest"), "plain text\n",
                                       std::string(300, 'x') + "TEND", "PKzz",
                                       std::string(elf.span().begin(), elf.span().end())};
  std::vector<std::string> paths;
  std::vector<IdentifyResult> expected;
  // The expected results are taken single-threaded first, before the threads start.
  for (std::size_t index = 0; index < contents.size(); ++index) {
    paths.push_back(directory.write(std::to_string(index) + ".f", contents[index]));
    expected.push_back(identifyPath(paths.back()));
  }
  ASSERT_EQ(expected[0].record, &zip);

  const FormatCatalogue& shared = catalogue;
  // The product shares one index as well; its results must be those of the single thread above.
  const CatalogueIndex sharedIndex(shared);
  auto run = [&](std::size_t first, std::vector<IdentifyResult>& results) {
    IdentifyBuffers buffers(shared);
    // Even rounds identify with the catalogue and odd rounds with the shared index, so both paths
    // are compared with the single-threaded results.
    for (int round = 0; round < 200; ++round) {
      for (std::size_t index = first; index < paths.size(); index += 2) {
        results.push_back(round % 2 == 0 ? identifyFile(shared, buffers, paths[index])
                                         : identifyFile(sharedIndex, buffers, paths[index]));
      }
    }
  };
  std::vector<IdentifyResult> even;
  std::vector<IdentifyResult> odd;
  // The other thread takes paths 1 and 3, and this thread takes paths 0, 2 and 4.
  std::thread other(run, 1, std::ref(odd));
  run(0, even);
  other.join();
  for (std::size_t at = 0; at < even.size(); ++at) {
    // Each round appends paths 0, 2 and 4 in order, so entry `at` is path (at % 3) * 2; for
    // example, even[4] gives 4 % 3 = 1, which is path 2.
    const IdentifyResult& want = expected[(at % 3) * 2];
    EXPECT_EQ(even[at].code, want.code);
    EXPECT_EQ(even[at].record, want.record);
  }
  for (std::size_t at = 0; at < odd.size(); ++at) {
    // Each round appends paths 1 and 3, so entry `at` is path (at % 2) * 2 + 1.
    const IdentifyResult& want = expected[(at % 2) * 2 + 1];
    EXPECT_EQ(odd[at].code, want.code);
    EXPECT_EQ(odd[at].record, want.record);
  }
}

// ---- No result depends on an earlier file ----------------------------------------------------

TEST_F(IdentifyFileTest, ShortFileGivesTheSameResultAfterALongOne) {
  // The long file's header says 4 paragraphs and a generous allocation; the short file ends
  // before those fields, so only stale bytes could make its header look plausible.
  Bytes longFile(1124);
  longFile.text(0, "MZ").u16(0x02, 100).u16(0x04, 3).u16(0x08, 4).u16(0x0C, 0xFFFF);
  Bytes shortFile(8);
  // Only 8 bytes long, it ends before the header-size and allocation fields that the long file
  // sets, and it must stay doubtful after the long file, as with fresh buffers.
  shortFile.text(0, "MZ").u16(0x02, 100).u16(0x04, 1);

  IdentifyBuffers buffers(catalogue);
  auto identifyWithTheSameBuffers = [&](const Bytes& bytes) {
    MemoryByteSource source(bytes.span());
    return identifyBytes(catalogue, buffers, source);
  };
  expectResult(identifyWithTheSameBuffers(longFile), kSure, builtin(BuiltinFormat::dosExecutable));
  expectResult(identifyWithTheSameBuffers(shortFile), kDoubtful,
               builtin(BuiltinFormat::dosExecutable));
}

// Every file of a set identified right after every other with one set of buffers: big-endian ELF
// headers cut short inside the fields the analysis turns around, executables whose headers reach
// further than the short files, text and binary. Each result must be the file's own.
TEST_F(IdentifyFileTest, NoResultDependsOnTheFileIdentifiedBefore) {
  std::vector<Bytes> files;
  // Big-endian ELF headers cut at sizes around e_type at 0x10 and e_version at 0x14, and beyond
  // them.
  for (std::uint16_t type : {0x0002, 0x0302}) {
    for (std::size_t size : {4u, 16u, 17u, 18u, 19u, 21u, 22u, 24u, 41u, 42u, 64u, 200u}) {
      Bytes elf = bigEndianElf(type);
      elf.resize(size);
      files.push_back(elf);
    }
  }
  Bytes pe(512);
  // e_lfanew at 0x3C points to the "PE" signature at 0x80; the cuts below end before, inside or
  // just after those fields.
  pe.text(0, "MZ").u16(0x02, 0x90).u16(0x04, 3).u16(0x08, 4).u32(0x3C, 0x80).text(0x80, "PE");
  files.push_back(pe);
  for (std::size_t size : {2u, 8u, 60u, 62u, 64u, 0x81u, 0x82u}) {
    Bytes cut = pe;
    cut.resize(size);
    files.push_back(cut);
  }
  files.push_back(Bytes().text(0, "plain text\n"));
  files.push_back(Bytes(300).u8(0, 0x80).u16(1, 0x100));

  // The baseline: each file identified alone with buffers of its own.
  std::vector<IdentifyResult> alone;
  for (const Bytes& file : files) {
    IdentifyBuffers fresh(catalogue);
    MemoryByteSource source(file.span());
    alone.push_back(identifyBytes(catalogue, fresh, source));
  }
  IdentifyBuffers shared(catalogue);
  // Every ordered pair, a file followed by itself included; only the second result is checked.
  for (std::size_t before = 0; before < files.size(); ++before) {
    for (std::size_t after = 0; after < files.size(); ++after) {
      MemoryByteSource first(files[before].span());
      identifyBytes(catalogue, shared, first);
      MemoryByteSource second(files[after].span());
      IdentifyResult result = identifyBytes(catalogue, shared, second);
      EXPECT_EQ(result.code, alone[after].code) << before << " then " << after;
      EXPECT_EQ(result.record, alone[after].record) << before << " then " << after;
    }
  }
}

TEST_F(IdentifyFileTest, EndPatternsSeeOnlyTheShortFilesOwnBytes) {
  const FormatRecord& format = add(AnchorList::end, "Ends in zz", {{-2, {"zz"}}});
  expectResult(identify(std::string(100, 'q') + "zz"), kSure, &format);
  // "q" is shorter than the pattern and "qz" ends in "qz", so neither may match from bytes outside
  // the file.
  expectResult(identify("q"), kSure, builtin(BuiltinFormat::textFile));
  expectResult(identify("qz"), kSure, builtin(BuiltinFormat::textFile));
}

// ---- Files of 4 GiB and more -----------------------------------------------------------------

TEST_F(IdentifyFileTest, SparseFileOfFiveGibIsMatchedAgainstItsRealLastBytes) {
  constexpr std::uint64_t kFiveGib = std::uint64_t{5} << 30;
  std::string path = directory.pathOf("huge");
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate makes a 5 GiB file without writing its contents; only the last four bytes are
  // written.
  bool made = ::ftruncate(fd, static_cast<off_t>(kFiveGib)) == 0 &&
              ::pwrite(fd, "LAST", 4, static_cast<off_t>(kFiveGib - 4)) == 4;
  ::close(fd);
  if (!made) GTEST_SKIP() << "the file system cannot hold a sparse 5 GiB file";

  // Cut to 32 bits the size would be 1 GiB, whose last bytes are zeros.
  const FormatRecord& format = add(AnchorList::end, "Ends in LAST", {{-4, {"LAST"}}});
  // The end pattern must be compared with the bytes at 5 GiB minus 4, the real end of the file.
  expectResult(identifyPath(path), kSure, &format);
}

}  // namespace
}  // namespace zeph
