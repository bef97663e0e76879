#include "library/identifier.h"

#include <cerrno>
#include <vector>

#include "identify/byte_source.h"
#include "identify/identify_file.h"
#include "identify/stream_byte_source.h"
#include "platform/files.h"

namespace zeph {

Identifier::Identifier(FormatCatalogue catalogue, IdentifyOptions options)
    : shared_(std::make_shared<const Shared>(std::move(catalogue), options)) {}

Workspace Identifier::workspace() const {
  return Workspace(shared_);
}

Identification Workspace::identifyPath(const char* path) {
  errno = 0;
  return identifyOpened(platform::InputFile::open(path));
}

Identification Workspace::identifyIn(const platform::DirectoryHandle& directory,
                                     const std::string& name) {
  errno = 0;
  return identifyOpened(platform::InputFile::openAt(directory, name));
}

IdentifyResult Workspace::identifyFound(const platform::DirectoryHandle& directory,
                                        const std::string& name) {
  return identifyFileIn(shared_->index, *buffers_, directory, name, shared_->options);
}

IdentifyResult Workspace::identifyFound(const std::string& path) {
  return identifyFile(shared_->index, *buffers_, path, shared_->options);
}

Identification Workspace::identifyDescriptor(int descriptor) {
  errno = 0;
  return identifyOpened(platform::InputFile::duplicate(descriptor));
}

Identification Workspace::identifyMemory(std::span<const std::uint8_t> bytes) {
  MemoryByteSource source(bytes);
  return {identifyBytes(shared_->index, *buffers_, source, shared_->options), 0};
}

// A source that could not be read says so through its result alone: the error of the read is not
// kept by the identification.
Identification Workspace::identifySource(ByteSource& source) {
  Identification identification{identifyBytes(shared_->index, *buffers_, source, shared_->options)};
  if (identification.result.code == IdentifyCode::cannotOpen) identification.error = EIO;
  return identification;
}

Identification Workspace::identifyOpen(platform::InputFile& file) {
  FileByteSource source(file);
  return identifySource(source);
}

Identification Workspace::identifyStream(
    const std::function<platform::StreamRead(std::span<std::uint8_t>)>& next) {
  constexpr std::size_t kChunkSize = 65536;
  StreamByteSource source = StreamByteSource::sizedFor(*buffers_);
  std::vector<std::uint8_t> chunk(kChunkSize);
  for (;;) {
    platform::StreamRead read = next(chunk);
    if (read.error != 0) return {{IdentifyCode::cannotOpen}, read.error};
    if (read.count == 0) break;
    source.append(std::span(chunk).first(read.count));
  }
  return {identifyBytes(shared_->index, *buffers_, source, shared_->options), 0};
}

Identification Workspace::identifyOpened(std::optional<platform::InputFile> file) {
  if (!file) return {{IdentifyCode::cannotOpen}, errno != 0 ? errno : ENOENT};
  return identifyOpen(*file);
}

}  // namespace zeph
