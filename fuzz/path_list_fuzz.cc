// Reads a fuzzed list of paths with the list reader, from a temporary file or from a pipe that a
// writer fills in fuzzed pieces (so entries and separators arrive split across reads), and checks
// the entries against a plain split of the whole list: the first NUL or line feed decides the
// separator, every entry (empty ones too) gives exactly one item, the last needs no separator, a
// CR before a line feed is dropped, and no item is longer than the bound (a longer entry is cut
// to it and flagged).
//
// Input: a flags byte (bit 0: pipe; the rest choose the writer's piece sizes), then the list,
// where FE n b stands for (n * 1024) bytes b (n bytes for a separator b), so that entries past
// the bound are in reach, and FE 00 for FE itself.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/path_list.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using platform::kMaxListEntryLength;
using platform::ListEntry;
using platform::PathListReader;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string expand(std::string_view input) {
  constexpr char kRun = '\xFE';
  constexpr std::size_t kRunUnit = 1024;
  // Room for two entries past the bound.
  constexpr std::size_t kLongestList = 2 * kMaxListEntryLength + 4096;
  std::string list;
  for (std::size_t index = 0; index < input.size(); ++index) {
    if (input[index] != kRun || index + 1 >= input.size()) {
      list += input[index];
      continue;
    }
    auto units = static_cast<unsigned char>(input[++index]);
    if (units == 0) {
      list += kRun;
    } else if (index + 1 < input.size() && list.size() < kLongestList) {
      char filler = input[++index];
      // Runs make long entries; tens of thousands of empty ones would only slow every run down.
      bool separator = filler == '\n' || filler == '\0';
      list.append(separator ? units : units * kRunUnit, filler);
    }
  }
  return list;
}

std::vector<ListEntry> plainSplit(std::string_view list) {
  std::size_t first = list.find_first_of(std::string_view("\n\0", 2));
  char separator = first == std::string_view::npos ? '\n' : list[first];
  std::vector<ListEntry> entries;
  while (!list.empty()) {
    std::size_t end = list.find(separator);
    std::string_view raw = list.substr(0, end);
    ListEntry entry{std::string(raw.substr(0, kMaxListEntryLength)),
                    raw.size() > kMaxListEntryLength};
    if (separator == '\n' && !entry.overLong && entry.path.ends_with('\r')) entry.path.pop_back();
    entries.push_back(std::move(entry));
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
  }
  return entries;
}

// Piece sizes around the reader's own read size and the bound, and tiny ones.
std::size_t pieceSize(std::uint8_t flags, std::size_t piece) {
  static constexpr std::size_t kSizes[] = {1, 2, 3, 7, 64, 4095, 65535, 65536, 65537, 100000};
  return kSizes[(flags / 2 + piece * (flags | 1)) % std::size(kSizes)];
}

void writeInPieces(int descriptor, std::string_view list, std::uint8_t flags) {
  // Past the first pieces the rest goes at once: a long list in bytes would take seconds.
  constexpr std::size_t kSplitPieces = 64;
  for (std::size_t piece = 0; !list.empty(); ++piece) {
    std::size_t wanted = piece < kSplitPieces ? pieceSize(flags, piece) : list.size();
    std::size_t length = std::min(wanted, list.size());
    ssize_t written = ::write(descriptor, list.data(), length);
    if (written <= 0) break;
    list.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(descriptor);
}

std::vector<ListEntry> readAll(PathListReader& reader, std::uint8_t flags) {
  std::vector<ListEntry> entries;
  for (std::size_t index = 0;; ++index) {
    if ((flags >> (index % 8)) & 1) reader.mayWait();
    std::optional<ListEntry> entry = reader.next();
    if (!entry) break;
    require(entry->path.size() <= kMaxListEntryLength);
    entries.push_back(std::move(*entry));
  }
  require(reader.readError() == 0);
  return entries;
}

std::vector<ListEntry> readThroughPipe(const std::string& list, std::uint8_t flags) {
  int ends[2];
  require(::pipe(ends) == 0);
  std::optional<PathListReader> reader =
      PathListReader::open("/proc/self/fd/" + std::to_string(ends[0])).handle;
  ::close(ends[0]);
  require(reader.has_value());
  std::thread writer(writeInPieces, ends[1], std::string_view(list), flags);
  std::vector<ListEntry> entries = readAll(*reader, flags);
  // A reader that stopped early must not leave the writer waiting on a full pipe.
  reader.reset();
  writer.join();
  return entries;
}

std::vector<ListEntry> readFromFile(const std::string& list, std::uint8_t flags) {
  testing::TempDir dir;
  std::string path = dir.write("list", list);
  std::optional<PathListReader> reader = PathListReader::open(path).handle;
  require(reader.has_value());
  return readAll(*reader, flags);
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  static bool pipeSignalIgnored = (::signal(SIGPIPE, SIG_IGN), true);
  (void)pipeSignalIgnored;
  if (size == 0) return 0;
  std::uint8_t flags = data[0];
  std::string list = expand(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::vector<ListEntry> expected = plainSplit(list);
  std::vector<ListEntry> read =
      (flags & 1) ? readThroughPipe(list, flags) : readFromFile(list, flags);
  require(read.size() == expected.size());
  for (std::size_t index = 0; index < read.size(); ++index) {
    require(read[index].path == expected[index].path);
    require(read[index].overLong == expected[index].overLong);
  }
  return 0;
}
