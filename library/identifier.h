#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "identify/identify_result.h"
#include "identify/text_kind_guesser.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace zeph {

class Workspace;

// A loaded catalogue ready to identify: it owns the catalogue and the index that refers to it,
// and never changes once made, so any number of threads may use one identifier at once, each
// through a workspace of its own.
class Identifier {
 public:
  // `guesser`, the text-kind model that came with the catalogue (or none), is kept as long as the
  // identifier and its workspaces are, and asked as `options` allow.
  Identifier(FormatCatalogue catalogue, IdentifyOptions options,
             std::shared_ptr<const TextKindGuesser> guesser = nullptr);

  const FormatCatalogue& catalogue() const { return shared_->catalogue; }
  const CatalogueIndex& index() const { return shared_->index; }
  const IdentifyOptions& options() const { return shared_->options; }

  // The buffers one thread identifies with. A workspace keeps the identifier's catalogue alive, so
  // either may be dropped first.
  Workspace workspace() const;

 private:
  // Behind a pointer that never moves: the index refers to the catalogue.
  struct Shared {
    Shared(FormatCatalogue from, IdentifyOptions identifyOptions,
           std::shared_ptr<const TextKindGuesser> textGuesser)
        : catalogue(std::move(from)),
          index(catalogue),
          options(identifyOptions),
          guesser(std::move(textGuesser)) {
      options.textKindGuesser = guesser.get();
    }
    FormatCatalogue catalogue;
    CatalogueIndex index;
    IdentifyOptions options;
    std::shared_ptr<const TextKindGuesser> guesser;
  };
  std::shared_ptr<const Shared> shared_;

  friend class Workspace;
};

// One thread's buffers for an identifier. Use a workspace on one thread at a time; results name
// records of the identifier's catalogue. A result that says the file cannot be opened carries
// why in its `error`: the reason the open failed, or 0 when the file opened and its bytes could
// not be read.
class Workspace {
 public:
  // The regular file at `path` (symbolic links followed).
  IdentifyResult identifyPath(const char* path);
  IdentifyResult identifyPath(const std::string& path) { return identifyPath(path.c_str()); }
  // The file `name` of an open directory, without walking the directory's path again.
  IdentifyResult identifyIn(const platform::DirectoryHandle& directory, const std::string& name);
  // A regular file open as `descriptor`, which stays the caller's and keeps its position; a pipe,
  // FIFO or socket is read to its end as a stream (see identifyStream).
  IdentifyResult identifyDescriptor(int descriptor);
  // A regular file the caller opened.
  IdentifyResult identifyOpen(platform::InputFile& file);
  // Bytes that arrive once, in order (a pipe), each call of `next` filling a buffer with the
  // following ones. Read to their end, keeping only what identification reads of a file's head
  // and tail (see StreamByteSource), so memory stays bounded however many arrive; the result is
  // the file's whenever everything identification reads lies within them. A failed read makes
  // them bytes that cannot be opened, with its error.
  IdentifyResult identifyStream(
      const std::function<platform::StreamRead(std::span<std::uint8_t>)>& next);
  IdentifyResult identifyMemory(std::span<const std::uint8_t> bytes);
  // Bytes the caller reads for it, from a file of its own: only the ranges identification needs
  // are asked for. A source that fails to read makes a file that cannot be read.
  IdentifyResult identifySource(ByteSource& source);

  const FormatCatalogue& catalogue() const { return shared_->catalogue; }

 private:
  friend class Identifier;
  explicit Workspace(std::shared_ptr<const Identifier::Shared> shared)
      : shared_(std::move(shared)),
        buffers_(std::make_unique<IdentifyBuffers>(shared_->catalogue)) {}

  IdentifyResult identifyOpened(platform::Opened<platform::InputFile> file);

  std::shared_ptr<const Identifier::Shared> shared_;
  std::unique_ptr<IdentifyBuffers> buffers_;
};

}  // namespace zeph
