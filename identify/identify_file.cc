#include "identify/identify_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "identify/builtin_catalogue.h"
#include "identify/header_analysis.h"
#include "identify/pattern_matcher.h"
#include "identify/text_classification.h"
#include "platform/files.h"

namespace zeph {

namespace {

using FormatList = std::vector<std::unique_ptr<FormatRecord>>;

// What the pattern formats are compared with, and the candidate found so far.
struct Probe {
  std::uint64_t fileSize = 0;
  std::span<const std::uint8_t> head;  // the file's first bytes that were read
  std::span<const std::uint8_t> tail;  // the file's last bytes; empty until the tail is read
  const FormatRecord* candidate = nullptr;
};

// Walks one list in declaration order. Every partial match replaces the candidate; the first
// full match ends the search and is returned.
const FormatRecord* findFullMatch(const FormatList& formats, Probe& probe) {
  for (const auto& format : formats) {
    if (probe.fileSize < format->headExtent || probe.fileSize < format->tailExtent) continue;
    MatchResult result = matchFormat(*format, probe.head, probe.tail);
    if (result == MatchResult::noMatch) continue;
    probe.candidate = format.get();
    if (result == MatchResult::fullMatch) return format.get();
  }
  return nullptr;
}

// Fills the buffer from the file's current position; whatever the file did not supply is zeroed,
// so no result can depend on the file identified before.
std::size_t readZeroFilled(platform::InputFile& file, std::span<std::uint8_t> buffer) {
  std::size_t got = file.read(buffer);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), std::uint8_t{0});
  return got;
}

// Reads the last min(buffer size, file size) bytes of the file to the start of the tail buffer.
std::span<const std::uint8_t> readTail(platform::InputFile& file, std::uint64_t fileSize,
                                       std::span<std::uint8_t> tailBuffer) {
  auto count = static_cast<std::size_t>(std::min<std::uint64_t>(tailBuffer.size(), fileSize));
  if (!file.seek(fileSize - count)) {
    std::fill(tailBuffer.begin(), tailBuffer.end(), std::uint8_t{0});
  } else {
    readZeroFilled(file, tailBuffer.first(count));
    std::fill(tailBuffer.begin() + static_cast<std::ptrdiff_t>(count), tailBuffer.end(),
              std::uint8_t{0});
  }
  return tailBuffer.first(count);
}

IdentifyResult identified(const FormatRecord& record) {
  return {IdentifyCode::identified, &record};
}

}  // namespace

IdentifyResult identifyFile(FormatDatabase& database, const std::string& path) {
  std::optional<platform::InputFile> file = platform::InputFile::open(path);
  if (!file) return {IdentifyCode::cannotOpen, nullptr};
  const std::uint64_t fileSize = file->size();
  if (fileSize == 0) return identified(builtinRecord(BuiltinFormat::emptyFile));

  std::span<std::uint8_t> headBuffer(
      database.headBuffer.data(),
      std::min<std::size_t>(database.headBufferSize, database.headBuffer.size()));
  std::span<std::uint8_t> tailBuffer(
      database.tailBuffer.data(),
      std::min<std::size_t>(database.tailBufferSize, database.tailBuffer.size()));
  readZeroFilled(*file, headBuffer);

  Probe probe;
  probe.fileSize = fileSize;
  if (detectBuiltinFormat(database, *file, fileSize, probe.candidate)) {
    return identified(*probe.candidate);
  }
  // Only bytes the file really holds are compared; the header analysis may have turned some
  // fields of an ELF header around, and later formats see them so.
  probe.head = headBuffer.first(
      static_cast<std::size_t>(std::min<std::uint64_t>(headBuffer.size(), fileSize)));
  if (const FormatRecord* match = findFullMatch(database.startList, probe)) {
    return identified(*match);
  }

  probe.tail = readTail(*file, fileSize, tailBuffer);
  if (const FormatRecord* match = findFullMatch(database.endList, probe)) {
    return identified(*match);
  }
  file.reset();
  if (const FormatRecord* match = findFullMatch(database.lastList, probe)) {
    return identified(*match);
  }

  if (probe.candidate != nullptr) return {IdentifyCode::questionable, probe.candidate};
  if (!database.textDetection) return {IdentifyCode::unknownFormat, nullptr};
  return identified(classifyText(probe.head));
}

}  // namespace zeph
