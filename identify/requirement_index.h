#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/container_family.h"
#include "formats/container_requirement.h"
#include "formats/format_catalogue.h"
#include "identify/name_trie.h"
#include "identify/run_automaton.h"

namespace zeph {

// How a ZIP requirement's name picks members: "directory/" any member under the directory, "*end"
// any member whose name ends so (a wheel's "*.dist-info/WHEEL"), anything else the one member of
// that name.
enum class MemberNameKind : std::uint8_t { exact, directory, ending };
MemberNameKind memberNameKind(std::string_view wanted);

// The container requirements of one catalogue, looked up as its search patterns are, so that a
// file's cost grows with what it holds and not with the number of formats that ask about it:
// - each distinct requirement is held once, as an entry, which a file decides once;
// - the names requirements ask for (of kinds whose row gives a name rule) are held in tries, one
//   pair per family, so one walk over each name the file holds tells every requirement naming it
//   at once;
// - the bytes wanted in members' content are the runs of one automaton, so one pass over a
//   member's content finds every requirement's bytes in it.
// Entries of the other kinds (a class identifier, an XML root or attribute, a TIFF tag) compare
// what their family's reader gave; deciding each once is all they need.
//
// Built once beside the candidate index from requirement sets that must outlive it; then only
// read, so threads share it.
class RequirementIndex {
 public:
  static constexpr std::uint32_t kNoName = UINT32_MAX;

  RequirementIndex() = default;
  // Every format's requirements, by list and position.
  explicit RequirementIndex(const FormatCatalogue& catalogue);
  // The sets given, numbered in order (entriesOfSet).
  explicit RequirementIndex(std::span<const ContainerRequirements* const> sets);

  bool empty() const { return entries_.empty(); }
  std::size_t entryCount() const { return entries_.size(); }
  std::size_t nameCount() const { return nameLonger_.size(); }

  // The entries of the requirements of record `position` of `list`, in their order.
  std::span<const std::uint32_t> entriesOf(AnchorList list, std::size_t position) const {
    return entriesOfSet(listBase_[static_cast<std::size_t>(list)] + position);
  }
  std::span<const std::uint32_t> entriesOfSet(std::size_t set) const;

  const ContainerRequirement& requirement(std::uint32_t entry) const { return *entries_[entry]; }
  // The entry's family, and whether it wants bytes in a member, without a look at the
  // requirement: a file that meets thousands of formats asks this of each.
  ContainerFamily familyOf(std::uint32_t entry) const { return entryFamilies_[entry]; }
  bool wantsBytes(std::uint32_t entry) const { return entryWantsBytes_[entry] != 0; }
  // The name the entry is looked up by; kNoName for kinds without a name rule.
  std::uint32_t nameOf(std::uint32_t entry) const { return entryNames_[entry]; }

  // Calls found(name) for each name asked for in `family` that something the container holds
  // under the name `held` answers to.
  template <typename Found>
  void namesOf(ContainerFamily family, std::string_view held, Found&& found) const {
    auto answered = [&](std::uint32_t name, std::size_t length) {
      if (nameLonger_[name] != 0 ? length < held.size() : length == held.size()) found(name);
    };
    auto slot = static_cast<std::size_t>(family);
    beginnings_[slot].namesIn(held, answered);
    endings_[slot].namesIn(held, answered);
  }

  // Calls found(entry, start) for each occurrence in `content` of the bytes an entry wants in a
  // member's content; whether it lies within the entry's offsets, and in a member of its name, is
  // the caller's to tell.
  template <typename Found>
  void findContent(std::string_view content, Found&& found) const {
    contents_.scan(reinterpret_cast<const std::uint8_t*>(content.data()), 0, content.size(), found);
  }

 private:
  class Builder;

  std::vector<const ContainerRequirement*> entries_;
  std::vector<std::uint32_t> entryNames_;  // by entry
  std::vector<ContainerFamily> entryFamilies_;
  std::vector<std::uint8_t> entryWantsBytes_;
  // By name: 1 when the member must be longer than the name (a directory or an ending).
  std::vector<std::uint8_t> nameLonger_;
  // Where each set's entries begin in setEntries_; one more than there are sets.
  std::vector<std::uint32_t> setStarts_{0};
  std::vector<std::uint32_t> setEntries_;
  std::array<std::size_t, 3> listBase_{};  // the set number of each list's first record
  // By family: whole names and directories, read from the start; endings (without the "*"), read
  // from the end.
  std::array<NameTrie, kContainerFamilyCount> beginnings_;
  std::array<NameTrie, kContainerFamilyCount> endings_;
  RunAutomaton contents_;  // owners are entries
};

}  // namespace zeph
