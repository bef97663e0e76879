#pragma once

#include <cstdint>
#include <span>

#include "identify/byte_source.h"
#include "identify/container_reader.h"
#include "identify/requirement_index.h"

namespace zeph {

// The container stage of one file: whether what a container (a ZIP archive, an OLE2 compound
// file, an XML document, a TIFF image, each family read by its own ContainerReader) holds meets a
// format's container requirements, given as entries of the index. It runs only once a format with
// requirements has matched the file by its patterns, so only files of a container family (and
// only with a catalogue that has such formats) pay for it. Each family's reader reads the file at
// most once, and each entry is decided at most once. A container that cannot be read meets no
// requirement, so the file keeps the container's own name.
class ContainerStage {
 public:
  // Starts `finds` over for this file.
  ContainerStage(const RequirementIndex& index, ContainerFinds& finds, ByteSource& source);

  bool holds(std::span<const std::uint32_t> entries);
  // False when the requirements cannot hold by what the stage has read already: an entry failed
  // for an earlier format, or its family's reader knows it cannot hold (a ZIP member they name is
  // absent from the member list, or the archive could not be read). Reads nothing, so a format
  // can be turned away before its patterns are compared.
  bool mayHold(std::span<const std::uint32_t> entries) const;

 private:
  bool holdsOne(std::uint32_t entry);
  bool knownToFail(std::uint32_t entry) const;

  ContainerLook look_;
};

}  // namespace zeph
