/*
 * Builds a RequirementIndex by feeding each requirement set to a Builder, which gives each
 * distinct requirement one entry number and each distinct name one name number, and records each
 * set as a slice of setEntries_. Names collect in per-family, per-end lists and content bytes in
 * runs. finish must follow the last addSet, since it moves those lists into the tries and builds
 * the automaton. Entries keep pointers into the requirements.
 */
#include "identify/requirement_index.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace zeph {

// The trailing slash is checked first, so "*logs/" counts as a directory, not an ending; "*.txt"
// is an ending and "mimetype" is exact.
MemberNameKind memberNameKind(std::string_view wanted) {
  if (wanted.ends_with('/')) return MemberNameKind::directory;
  if (wanted.starts_with('*')) return MemberNameKind::ending;
  return MemberNameKind::exact;
}

namespace {

// Everything that decides whether a requirement holds: two requirements with the same key are
// one entry.
std::string entryKey(const ContainerRequirement& requirement) {
  // The name's length goes in before the name, so name "ab" with bytes "c" and name "a" with bytes
  // "bc" give different keys.
  std::string key;
  auto add = [&key](const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  add(requirement.kind);
  add(requirement.first);
  add(requirement.span);
  add(requirement.name.size());
  key += requirement.name;
  key += requirement.bytes;
  return key;
}

// The tries of a family: names read from the start, and endings read from the end.
enum class NameEnd : std::uint8_t { beginning, ending };

}  // namespace

// Interns entries and names set by set, then builds the tries and the automaton.
class RequirementIndex::Builder {
 public:
  explicit Builder(RequirementIndex& index) : index_(index) {}

  void addSet(const ContainerRequirements& requirements) {
    for (const ContainerRequirement& requirement : requirements) {
      index_.setEntries_.push_back(intern(requirement));
    }
    // setStarts_ begins as {0}, so after n sets it holds n + 1 offsets, and set k's entries run
    // from setStarts_[k] to setStarts_[k + 1].
    index_.setStarts_.push_back(static_cast<std::uint32_t>(index_.setEntries_.size()));
  }

  void finish() {
    for (std::size_t family = 0; family < kContainerFamilyCount; ++family) {
      // Slot 2 * family holds names read from the start and 2 * family + 1 the endings; only the
      // beginnings trie folds case, and only in a family where some requirement used the entry
      // name rule.
      index_.beginnings_[family] =
          NameTrie(std::move(names_[2 * family]), NameTrie::Direction::forward,
                   foldsCase_[family] ? NameTrie::Case::ascii : NameTrie::Case::exact);
      index_.endings_[family] =
          NameTrie(std::move(names_[2 * family + 1]), NameTrie::Direction::backward);
    }
    index_.contents_ = RunAutomaton(runs_);
  }

 private:
  std::uint32_t intern(const ContainerRequirement& requirement) {
    // The number offered is the count of entries so far: a new requirement takes the next number,
    // a repeat gets its first copy's number and adds nothing.
    auto [known, added] = entryNumbers_.try_emplace(
        entryKey(requirement), static_cast<std::uint32_t>(index_.entries_.size()));
    if (!added) return known->second;
    std::uint32_t entry = known->second;
    index_.entries_.push_back(&requirement);
    const RequirementKindRow& row = *requirementKindRow(requirement.kind);
    index_.entryNames_.push_back(nameOf(requirement, row));
    index_.entryFamilies_.push_back(zeph::familyOf(requirement.kind));
    // A run needs at least one byte, so empty bytes want nothing even when the kind's row allows
    // content bytes.
    bool wantsBytes = row.bytesInContent && !requirement.bytes.empty();
    index_.entryWantsBytes_.push_back(wantsBytes ? 1 : 0);
    if (wantsBytes) {
      runs_.push_back({std::span(reinterpret_cast<const std::uint8_t*>(requirement.bytes.data()),
                                 requirement.bytes.size()),
                       entry});
    }
    return entry;
  }

  std::uint32_t nameOf(const ContainerRequirement& requirement, const RequirementKindRow& row) {
    std::string_view name = requirement.name;
    ContainerFamily family = zeph::familyOf(requirement.kind);
    switch (row.names) {
      case NameRule::none:
        return kNoName;
      case NameRule::entry:
        // Entry names are stored upper-cased, and their family's trie then folds held names to
        // match in any ASCII case.
        foldsCase_[static_cast<std::size_t>(family)] = true;
        return internName(family, NameEnd::beginning, upperAscii(name), false);
      case NameRule::member:
        break;
    }
    switch (memberNameKind(name)) {
      case MemberNameKind::exact:
        return internName(family, NameEnd::beginning, name, false);
      case MemberNameKind::directory:
        return internName(family, NameEnd::beginning, name, true);
      case MemberNameKind::ending:
        return internName(family, NameEnd::ending, name.substr(1), true);
    }
    return kNoName;
  }

  std::string_view upperAscii(std::string_view name) {
    // A deque keeps each folded string in place as more are added, so the returned view stays
    // valid until finish builds the tries.
    std::string& upper = folded_.emplace_back(name);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
    return upper;
  }

  std::uint32_t internName(ContainerFamily family, NameEnd end, std::string_view name,
                           bool longer) {
    // With beginning 0 and ending 1, family 2's endings use table 5; the table leads the key, so
    // one name in two tables gets two numbers.
    std::size_t table = 2 * static_cast<std::size_t>(family) + static_cast<std::size_t>(end);
    std::string key(1, static_cast<char>(table));
    key += name;
    auto [known, added] = nameNumbers_.try_emplace(
        std::move(key), static_cast<std::uint32_t>(index_.nameLonger_.size()));
    if (added) {
      index_.nameLonger_.push_back(longer ? 1 : 0);
      names_[table].push_back({name, known->second});
    }
    return known->second;
  }

  RequirementIndex& index_;
  std::unordered_map<std::string, std::uint32_t> entryNumbers_;
  std::unordered_map<std::string, std::uint32_t> nameNumbers_;
  std::array<std::vector<NameTrie::Name>, 2 * kContainerFamilyCount> names_;
  // By family: its names are compared ignoring ASCII case.
  std::array<bool, kContainerFamilyCount> foldsCase_{};
  // The folded names, which the tries' names point into until they are built.
  std::deque<std::string> folded_;
  std::vector<RunAutomaton::Run> runs_;
};

RequirementIndex::RequirementIndex(const FormatCatalogue& catalogue) {
  Builder builder(*this);
  std::size_t sets = 0;
  // Sets are numbered through the start, end and last lists in order: with 5 start and 3 end
  // records, listBase_ becomes 0, 5 and 8.
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    listBase_[static_cast<std::size_t>(list)] = sets;
    for (const auto& record : catalogue.list(list)) builder.addSet(record->requirements);
    sets += catalogue.list(list).size();
  }
  builder.finish();
}

RequirementIndex::RequirementIndex(std::span<const ContainerRequirements* const> sets) {
  Builder builder(*this);
  for (const ContainerRequirements* set : sets) builder.addSet(*set);
  builder.finish();
}

std::span<const std::uint32_t> RequirementIndex::entriesOfSet(std::size_t set) const {
  // A set number past the last set gives no entries instead of reading beyond setStarts_.
  if (set + 1 >= setStarts_.size()) return {};
  return std::span(setEntries_).subspan(setStarts_[set], setStarts_[set + 1] - setStarts_[set]);
}

}  // namespace zeph
