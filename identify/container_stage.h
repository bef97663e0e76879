#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/container_requirement.h"
#include "identify/byte_source.h"
#include "identify/ole2_reader.h"
#include "identify/requirement_index.h"
#include "identify/tiff_reader.h"
#include "identify/xml_root_reader.h"
#include "identify/zip_reader.h"

namespace zeph {

// What the container stage has learnt of one file, by the entries and names of one requirement
// index; kept by each identifier and reused from file to file, so that a file with thousands of
// entries to decide allocates nothing and clears only what it set.
struct ContainerFinds {
  // Forgets the previous file; the next one is looked into through `index`.
  void start(const RequirementIndex& index);

  std::vector<std::uint8_t> verdicts;  // by entry: 0 until decided, then held or failed
  std::vector<std::uint32_t> decided;  // the entries with a verdict
  std::vector<std::uint8_t> names;     // by name: 1 when something in the file answers to it
  std::vector<std::uint32_t> namesFound;
  // Each ZIP member (by its place in the archive) with each name it answers to, sorted by name,
  // then member: the members whose content a requirement looks into.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> nameMembers;
  std::vector<std::uint8_t> membersScanned;  // by member: its content looked into already
};

// The container stage of one file: whether what a ZIP archive, OLE2 compound file, XML document
// or TIFF image holds meets a format's container requirements, given as entries of the index. It
// runs only once a format with requirements has matched the file by its patterns, so only files
// of a container family (and only with a catalogue that has such formats) pay for it. Each
// family's reader runs at most once per file, each entry is decided at most once, and a member's
// content is inflated at most once; past the first few entries, it is looked into once for every
// entry at the same time. Every read goes through the byte source and is bounded by the readers
// (see their headers). A container that cannot be read meets no requirement, so the file keeps
// the container's own name.
class ContainerStage {
 public:
  // Starts `finds` over for this file.
  ContainerStage(const RequirementIndex& index, ContainerFinds& finds, ByteSource& source);

  bool holds(std::span<const std::uint32_t> entries);
  // False when the requirements cannot hold by what the stage has read already: an entry failed
  // for an earlier format, a ZIP member they name is absent from the member list, or the archive
  // could not be read. Reads nothing, so a format can be turned away before its patterns are
  // compared.
  bool mayHold(std::span<const std::uint32_t> entries) const;

 private:
  enum Verdict : std::uint8_t { undecided = 0, held = 1, failed = 2 };

  bool holdsOne(std::uint32_t entry);
  bool decide(std::uint32_t entry);
  void settle(std::uint32_t entry, Verdict verdict);
  bool knownToFail(std::uint32_t entry) const;
  void noteName(std::uint32_t name);

  bool zipHolds(std::uint32_t entry);
  // The archive's members, read and their names looked up the first time; null when unreadable.
  const std::vector<ZipMember>* zipMembers();
  const std::optional<std::string>* lookAlone(std::uint32_t member);
  const std::optional<std::string>* heldContent(std::uint32_t member) const;
  std::optional<std::string> readContent(std::uint32_t member);
  void scanMember(std::uint32_t member);
  bool ole2Holds(std::uint32_t entry);
  bool xmlHolds(const ContainerRequirement& requirement);
  bool tiffHolds(const ContainerRequirement& requirement);

  const RequirementIndex& index_;
  ContainerFinds& finds_;
  ByteSource& source_;
  std::optional<std::optional<std::vector<ZipMember>>> zip_;
  std::optional<std::optional<Ole2Directory>> ole2_;
  std::optional<std::optional<XmlRoot>> xml_;
  std::optional<std::optional<std::vector<TiffTag>>> tiff_;
  // Looks of one entry's bytes alone, and the member contents read for them, at most a few per
  // file: a member held is never read again, and once they run out every look is a pass.
  static constexpr std::size_t kMaxLooksAlone = 16;
  static constexpr std::size_t kMaxHeldContents = 8;
  std::size_t looksAlone_ = 0;
  std::vector<std::pair<std::uint32_t, std::optional<std::string>>> held_;
  bool scanning_ = false;
};

}  // namespace zeph
