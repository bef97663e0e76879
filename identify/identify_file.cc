#include "identify/identify_file.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

#include "identify/builtin_catalogue.h"
#include "identify/header_analysis.h"
#include "identify/pattern_matcher.h"
#include "identify/text_classification.h"
#include "platform/files.h"

namespace zeph {

namespace {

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

// Reads from `position` into the buffer and gives the bytes that arrived. The rest of the buffer
// is zeroed, so nothing of the file identified before can show through.
std::optional<std::span<const std::uint8_t>> readZeroFilled(ByteSource& source,
                                                            std::uint64_t position,
                                                            std::span<std::uint8_t> buffer) {
  std::optional<std::size_t> got = source.readAt(position, buffer);
  if (!got) return std::nullopt;
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(*got), buffer.end(), std::uint8_t{0});
  return buffer.first(*got);
}

// Reads the last min(buffer size, file size) bytes of the file to the start of the tail buffer.
// A file cut short meanwhile yields fewer bytes.
std::optional<std::span<const std::uint8_t>> readTail(ByteSource& source, std::uint64_t fileSize,
                                                      std::span<std::uint8_t> tailBuffer) {
  auto count = static_cast<std::size_t>(std::min<std::uint64_t>(tailBuffer.size(), fileSize));
  auto tail = readZeroFilled(source, fileSize - count, tailBuffer.first(count));
  std::fill(tailBuffer.begin() + static_cast<std::ptrdiff_t>(count), tailBuffer.end(),
            std::uint8_t{0});
  return tail;
}

IdentifyResult identified(const FormatRecord& record) {
  return {IdentifyCode::identified, &record};
}

constexpr IdentifyResult kCannotOpen{IdentifyCode::cannotOpen, nullptr};

}  // namespace

IdentifyResult identifyBytes(const FormatCatalogue& catalogue, ReadBuffers& buffers,
                             ByteSource& source, const IdentifyOptions& options) {
  const std::uint64_t fileSize = source.size();
  if (fileSize == 0) return identified(builtinRecord(BuiltinFormat::emptyFile));

  Probe probe;
  probe.fileSize = fileSize;
  // Only bytes the file really holds are compared with patterns or classified.
  auto head = readZeroFilled(source, 0, buffers.head);
  if (!head) return kCannotOpen;
  probe.head = *head;
  BuiltinDetection builtin = detectBuiltinFormat(buffers.head, source);
  if (builtin.plausible) return identified(*builtin.record);
  probe.candidate = builtin.record;

  if (const FormatRecord* match = findFullMatch(catalogue.startList, probe)) {
    return identified(*match);
  }
  auto tail = readTail(source, fileSize, buffers.tail);
  if (!tail) return kCannotOpen;
  probe.tail = *tail;
  if (const FormatRecord* match = findFullMatch(catalogue.endList, probe)) {
    return identified(*match);
  }
  if (const FormatRecord* match = findFullMatch(catalogue.lastList, probe)) {
    return identified(*match);
  }

  if (probe.candidate != nullptr) return {IdentifyCode::questionable, probe.candidate};
  if (!options.textDetection) return {IdentifyCode::unknownFormat, nullptr};
  return identified(classifyText(probe.head));
}

IdentifyResult identifyFile(const FormatCatalogue& catalogue, ReadBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options) {
  std::optional<platform::InputFile> file = platform::InputFile::open(path);
  if (!file) return kCannotOpen;
  FileByteSource source(*file);
  return identifyBytes(catalogue, buffers, source, options);
}

IdentifyResult identifyFileIn(const FormatCatalogue& catalogue, ReadBuffers& buffers,
                              const platform::DirectoryHandle& directory, const std::string& name,
                              const IdentifyOptions& options) {
  std::optional<platform::InputFile> file = platform::InputFile::openAt(directory, name);
  if (!file) return kCannotOpen;
  FileByteSource source(*file);
  return identifyBytes(catalogue, buffers, source, options);
}

}  // namespace zeph
