#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/container_requirement.h"
#include "identify/bit_table.h"
#include "identify/byte_source.h"
#include "identify/ole2_reader.h"
#include "identify/tiff_reader.h"
#include "identify/xml_root_reader.h"
#include "identify/zip_reader.h"

namespace zeph {

// The container stage of one file: whether what a ZIP archive, OLE2 compound file, XML document
// or TIFF image holds meets a format's container requirements. It runs only once a format with
// requirements has matched the file by its patterns, so only files of a container family (and
// only with a catalogue that has such formats) pay for it. Each family's reader runs at most once
// per file, and a member's content is inflated at most once; every read goes through the byte
// source and is bounded by the readers (see their headers). A container that cannot be read
// meets no requirement, so the file keeps the container's own name.
class ContainerStage {
 public:
  explicit ContainerStage(ByteSource& source) : source_(source) {}

  bool holds(const ContainerRequirements& requirements);
  // False when the requirements cannot hold by what the stage has read already: a ZIP member
  // they name is absent from a member list read for an earlier format, or the archive could not
  // be read. Reads nothing, so a format can be turned away before its patterns are compared.
  bool mayHold(const ContainerRequirements& requirements);

 private:
  bool holdsOne(const ContainerRequirement& requirement);
  bool zipHolds(const ContainerRequirement& requirement);
  bool ole2Holds(const ContainerRequirement& requirement);
  bool xmlHolds(const ContainerRequirement& requirement);
  bool tiffHolds(const ContainerRequirement& requirement);
  const std::optional<std::string>& memberContent(const ZipMember& member);
  // The member lookup proper, for a name absentByLength left open (names sorted by then).
  bool hasMemberNamed(std::string_view wanted);
  // Most names asked for are absent, and most of those are told by their length alone: no member
  // is that long, or none of a plain name's length. Inline, since a ZIP file meets this for each
  // of the many formats of its family.
  bool absentByLength(std::string_view wanted) {
    if (!namesSorted_) sortNames();
    if (wanted.size() > longestName_) return true;
    return !wanted.ends_with('/') && !wanted.starts_with('*') &&
           !testBit(nameLengths_, wanted.size() % 256);
  }
  void sortNames();

  ByteSource& source_;
  std::optional<std::optional<std::vector<ZipMember>>> zip_;
  std::optional<std::optional<Ole2Directory>> ole2_;
  std::optional<std::optional<XmlRoot>> xml_;
  std::optional<std::optional<std::vector<TiffTag>>> tiff_;
  std::vector<std::pair<std::string, std::optional<std::string>>> contents_;
  // The member names, sorted, made the first time a format is turned away by them: one lookup
  // per requirement, however many members and formats the archive meets.
  std::vector<std::string_view> sortedNames_;
  bool namesSorted_ = false;
  std::array<std::uint64_t, 4> nameLengths_{};  // a bit for each name length, modulo 256
  std::size_t longestName_ = 0;
};

}  // namespace zeph
