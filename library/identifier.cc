/*
 * Identifies files given as a path, a directory entry, a descriptor, memory or a stream by turning
 * each into a byte source. It hands that source to identifyBytes along with the shared catalogue
 * index, this workspace's buffers and the identifier's options. Every entry point ends in
 * identifySource, and the file-based ones pass through identifyOpened, which turns a failed open
 * into a cannotOpen result carrying the open's error. An identifier shares one unchanging state
 * with each workspace it hands out.
 */
#include "library/identifier.h"

#include <vector>

#include "identify/byte_source.h"
#include "identify/identify_file.h"
#include "identify/stream_byte_source.h"
#include "platform/files.h"

namespace zeph {

namespace {

// A result that names no format record and keeps the failure's error for the caller.
IdentifyResult notOpened(int error) {
  IdentifyResult result{IdentifyCode::cannotOpen, nullptr};
  result.error = error;
  return result;
}

}  // namespace

Identifier::Identifier(FormatCatalogue catalogue, IdentifyOptions options,
                       std::shared_ptr<const TextKindGuesser> guesser)
    : shared_(std::make_shared<const Shared>(std::move(catalogue), options, std::move(guesser))) {}

Workspace Identifier::workspace() const {
  return Workspace(shared_);
}

IdentifyResult Workspace::identifyPath(const char* path) {
  return identifyOpened(platform::InputFile::open(path));
}

IdentifyResult Workspace::identifyIn(const platform::DirectoryHandle& directory,
                                     const std::string& name) {
  return identifyOpened(platform::InputFile::openAt(directory, name));
}

IdentifyResult Workspace::identifyDescriptor(int descriptor) {
  // Pipes, FIFOs and sockets cannot be read at chosen offsets, so they are read through in order
  // instead.
  if (platform::isStreamDescriptor(descriptor)) {
    return identifyStream([descriptor](std::span<std::uint8_t> buffer) {
      return platform::readStream(descriptor, buffer);
    });
  }
  return identifyOpened(platform::InputFile::duplicate(descriptor));
}

IdentifyResult Workspace::identifyMemory(std::span<const std::uint8_t> bytes) {
  MemoryByteSource source(bytes);
  return identifySource(source);
}

IdentifyResult Workspace::identifySource(ByteSource& source) {
  return identifyBytes(shared_->index, *buffers_, source, shared_->options);
}

IdentifyResult Workspace::identifyOpen(platform::InputFile& file) {
  FileByteSource source(file);
  return identifySource(source);
}

IdentifyResult Workspace::identifyStream(
    const std::function<platform::StreamRead(std::span<std::uint8_t>)>& next) {
  constexpr std::size_t kChunkSize = 65536;
  StreamByteSource source = StreamByteSource::sizedFor(*buffers_);
  std::vector<std::uint8_t> chunk(kChunkSize);
  for (;;) {
    platform::StreamRead read = next(chunk);
    // A failed read discards whatever already arrived and reports its error, and a read of zero
    // bytes ends the stream.
    if (read.error != 0) return notOpened(read.error);
    if (read.count == 0) break;
    source.append(std::span(chunk).first(read.count));
  }
  return identifySource(source);
}

IdentifyResult Workspace::identifyOpened(platform::Opened<platform::InputFile> file) {
  if (!file) return notOpened(file.error);
  return identifyOpen(*file);
}

}  // namespace zeph
