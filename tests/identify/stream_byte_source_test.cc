// A stream keeps its head and a ring of its last bytes: reads of kept bytes give the stream's own
// bytes, whatever pieces they came in and however often the ring went round; reads that begin
// among the bytes let go of fail, and identification through such a source finds what a file gives
// wherever it reads only kept bytes, and takes a member it cannot read for one that is not there.
#include "identify/stream_byte_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/identify_file.h"
#include "support/container_fixtures.h"
#include "support/format_fixtures.h"
#include "support/indexed_identify.h"

namespace zeph {
namespace {

std::vector<std::uint8_t> streamBytes(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t at = 0; at < length; ++at) bytes[at] = static_cast<std::uint8_t>(at * 131 + 7);
  return bytes;
}

StreamByteSource streamed(const std::vector<std::uint8_t>& bytes, std::size_t headSize,
                          std::size_t tailSize, std::size_t chunkSize) {
  StreamByteSource source(headSize, tailSize);
  for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
    source.append(std::span(bytes).subspan(at, std::min(chunkSize, bytes.size() - at)));
  }
  return source;
}

struct StreamCase {
  std::string label;
  std::size_t length;
  std::size_t headSize;
  std::size_t tailSize;
  std::size_t chunkSize;
};

// Byte by byte, which of the stream's bytes a source of these sizes keeps: the first headSize,
// and the last tailSize of those after them.
std::vector<bool> keptBytes(const StreamCase& test) {
  std::vector<bool> kept(test.length, false);
  std::size_t head = std::min(test.length, test.headSize);
  std::size_t tail = std::min(test.length - head, test.tailSize);
  std::fill_n(kept.begin(), head, true);
  std::fill(kept.end() - static_cast<std::ptrdiff_t>(tail), kept.end(), true);
  return kept;
}

// Every read from every position, of a few lengths, against the stream's bytes: a read that
// begins on a kept byte gets the kept bytes from there on, as far as they run without a gap; one
// that begins on a byte let go of fails; past the end there is nothing.
void expectReadsAgree(const StreamCase& test) {
  SCOPED_TRACE(test.label);
  std::vector<std::uint8_t> bytes = streamBytes(test.length);
  StreamByteSource source = streamed(bytes, test.headSize, test.tailSize, test.chunkSize);
  std::vector<bool> kept = keptBytes(test);
  ASSERT_EQ(source.size(), test.length);
  for (std::size_t position = 0; position <= test.length + 1; ++position) {
    for (std::size_t length : {std::size_t{1}, std::size_t{5}, test.length + 2}) {
      std::vector<std::uint8_t> buffer(length);
      std::optional<std::size_t> got = source.readAt(position, buffer);
      std::size_t run = 0;
      while (position + run < test.length && run < length && kept[position + run]) ++run;
      std::size_t wanted = position < test.length ? std::min(length, test.length - position) : 0;
      EXPECT_EQ(source.holds(position, length), run == wanted) << position << "+" << length;
      if (position >= test.length) {
        EXPECT_EQ(got, std::optional<std::size_t>(0)) << position;
        continue;
      }
      if (!kept[position]) {
        EXPECT_EQ(got, std::nullopt) << position;
        continue;
      }
      ASSERT_EQ(got, std::optional<std::size_t>(run)) << position << "+" << length;
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(run),
                             bytes.begin() + static_cast<std::ptrdiff_t>(position)))
          << position << "+" << length;
    }
  }
}

TEST(StreamByteSource, KeepsTheHeadAndTheLastBytesWhateverThePieces) {
  const std::vector<StreamCase> cases{
      {"empty", 0, 16, 8, 4},
      {"shorter than the head", 10, 16, 8, 3},
      {"exactly the head", 16, 16, 8, 16},
      {"head and part of the tail", 20, 16, 8, 1},
      {"exactly head and tail", 24, 16, 8, 5},
      {"one byte more than head and tail", 25, 16, 8, 5},
      {"the ring wraps, byte by byte", 203, 16, 8, 1},
      {"the ring wraps, pieces across its end", 203, 16, 8, 3},
      {"pieces longer than the ring", 203, 16, 8, 37},
      {"all in one piece", 203, 16, 8, 1000},
      {"no head", 50, 0, 8, 7},
      {"no tail", 50, 16, 0, 7},
  };
  for (const StreamCase& test : cases) expectReadsAgree(test);
}

// A stream as long as head and tail together is kept whole: one read runs from the head on into
// the tail. One byte more, and the byte after the head is gone.
TEST(StreamByteSource, HeadRunsIntoTheTailOnlyWhenNothingWasLetGoOf) {
  std::vector<std::uint8_t> bytes = streamBytes(24);
  StreamByteSource whole = streamed(bytes, 16, 8, 5);
  std::vector<std::uint8_t> all(24);
  EXPECT_EQ(whole.readAt(0, all), std::optional<std::size_t>(24));
  EXPECT_EQ(all, bytes);

  bytes.push_back(0xEE);
  StreamByteSource cut = streamed(bytes, 16, 8, 5);
  EXPECT_EQ(cut.readAt(0, all), std::optional<std::size_t>(16));
  EXPECT_EQ(cut.readAt(16, std::span(all).first(1)), std::nullopt);
  EXPECT_EQ(cut.readAt(17, std::span(all).first(8)), std::optional<std::size_t>(8));
  EXPECT_EQ(all[7], 0xEE);
  EXPECT_FALSE(cut.holds(0, 17));
  EXPECT_TRUE(cut.holds(17, 100));
}

void add(FormatCatalogue& catalogue, std::string_view name, const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat(name, ".x", lines, &rejected);
  ASSERT_EQ(rejected, std::vector<std::string>{});
  catalogue.appendFormat(AnchorList::start, std::move(format));
}

std::string identifiedName(const FormatCatalogue& catalogue, ByteSource& source) {
  IdentifyBuffers buffers(catalogue);
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source);
  EXPECT_NE(result.code, IdentifyCode::cannotOpen);
  return result.record != nullptr ? std::string(result.record->nameText()) : "";
}

// An archive whose directory and last member lie in the stream's tail, its first member in the
// head, and a member between them that the stream let go of: that one cannot be looked inside, so
// a format that needs it does not match (the file is not unreadable for it), while those that
// need only kept bytes match as on the file.
TEST(StreamByteSource, IdentifiesFromKeptBytesAndTakesALostMemberForNone) {
  const std::string filler(20000, 'f');
  std::vector<std::uint8_t> archive = testing_containers::makeZip({{"early.txt", "EARLY"},
                                                                   {"filler1", filler},
                                                                   {"middle.txt", "MIDDLE"},
                                                                   {"filler2", filler},
                                                                   {"late.txt", "LATE"}});
  FormatCatalogue catalogue;
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  add(catalogue, "Middle", {"0:4 = \"PK\" 03 04", "zip_member = \"middle.txt\" 0:\"MIDDLE\""});
  add(catalogue, "Late", {"0:4 = \"PK\" 03 04", "zip_member = \"late.txt\" 0:\"LATE\""});
  add(catalogue, "Early", {"0:4 = \"PK\" 03 04", "zip_member = \"early.txt\" 0:\"EARLY\""});
  MemoryByteSource file(archive);
  EXPECT_EQ(identifiedName(catalogue, file), "Middle");
  StreamByteSource stream = streamed(archive, 4096, 4096, 1000);
  EXPECT_EQ(identifiedName(catalogue, stream), "Late");

  FormatCatalogue headAndTail;
  headAndTail.headBufferSize = 128;
  headAndTail.tailBufferSize = 32;
  add(headAndTail, "Early", {"0:4 = \"PK\" 03 04", "zip_member = \"early.txt\" 0:\"EARLY\""});
  EXPECT_EQ(identifiedName(headAndTail, file), "Early");
  EXPECT_EQ(identifiedName(headAndTail, stream), "Early");
}

}  // namespace
}  // namespace zeph
