#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/container_family.h"
#include "identify/byte_source.h"
#include "identify/requirement_index.h"

namespace zeph {

class ContainerReader;

// What the container stage has learnt of one file, by the entries and names of one requirement
// index, and the family readers that learnt it; kept by each identifier and reused from file to
// file, so that a file with thousands of entries to decide allocates nothing and clears only what
// it set.
class ContainerFinds {
 public:
  enum Verdict : std::uint8_t { undecided = 0, held = 1, failed = 2 };

  ContainerFinds();
  ~ContainerFinds();
  ContainerFinds(const ContainerFinds&) = delete;
  ContainerFinds& operator=(const ContainerFinds&) = delete;

  // Forgets the previous file; the next one is looked into through `index`.
  void start(const RequirementIndex& index);

  Verdict verdict(std::uint32_t entry) const { return static_cast<Verdict>(verdicts_[entry]); }
  // Gives an undecided entry its verdict; a decided one keeps its own.
  void settle(std::uint32_t entry, Verdict verdict);
  // Whether something in the file answers to the name (of the index's names).
  bool named(std::uint32_t name) const { return names_[name] != 0; }
  void noteName(std::uint32_t name);

  // The reader of `family`, made the first time this workspace looks into such a container.
  ContainerReader& reader(ContainerFamily family);

 private:
  std::vector<std::uint8_t> verdicts_;  // by entry
  std::vector<std::uint32_t> decided_;  // the entries with a verdict
  std::vector<std::uint8_t> names_;     // by name: 1 when something in the file answers to it
  std::vector<std::uint32_t> namesFound_;
  std::array<std::unique_ptr<ContainerReader>, kContainerFamilyCount> readers_;
};

// What a family's reader decides an entry with: the catalogue's requirement index, what the
// stage found of the file so far, and the file's bytes.
struct ContainerLook {
  const RequirementIndex& index;
  ContainerFinds& finds;
  ByteSource& source;
};

// The reader of one container family, behind which the stage knows nothing of the family: it
// reads the container the first time one of its entries is asked about, at most once per file and
// with every read bounded, notes the names the container holds, and tells whether an entry's
// requirement holds. A reader never decides a format; a container it cannot read holds nothing.
class ContainerReader {
 public:
  virtual ~ContainerReader() = default;

  // Forgets the previous file.
  virtual void start() = 0;
  // Whether the requirement of `entry`, one of this family's, holds for the file.
  virtual bool decide(std::uint32_t entry, const ContainerLook& look) = 0;
  // True when the entry cannot hold by what was read already; reads nothing.
  virtual bool knownToFail(std::uint32_t /*entry*/, const ContainerLook& /*look*/) const {
    return false;
  }
};

// The reader of a family (identify/container_readers.cc holds one row per family); null for none.
std::unique_ptr<ContainerReader> makeContainerReader(ContainerFamily family);

}  // namespace zeph
