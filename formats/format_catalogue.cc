/*
 * Files the user-defined formats, their pattern-file time stamps and their colour groups for a
 * catalogue that is later only read. Records go into one of three owned lists chosen by
 * AnchorList; time stamps are kept by file name in a hash map; groups sit in a table that always
 * starts with the two default groups. findOrAddGroup hands out table indices, and groupAttribute
 * later turns an index back into its colour attribute.
 */
#include "formats/format_catalogue.h"

#include "platform/text.h"

namespace zeph {

namespace {

// Only the map's starting bucket count; it grows past it as files are added.
constexpr std::size_t kSourceFileBuckets = 127;

}  // namespace

FormatCatalogue::FormatCatalogue() : sourceFiles(kSourceFileBuckets) {
  // The order of the two calls gives the defaults indices 0 and 1.
  groups.reserve(16);
  groups.emplace_back("", kDefaultGroupAttribute);
  groups.emplace_back("Executables", kExecutablesGroupAttribute);
}

void FormatCatalogue::appendFormat(AnchorList which, std::unique_ptr<FormatRecord> record) {
  list(which).push_back(std::move(record));
}

FormatList& FormatCatalogue::list(AnchorList which) {
  // The table is indexed by listIndex, so its rows must follow the enum's order (start, end,
  // last); the static_assert below catches a wrong count but not a reordering.
  static constexpr auto kLists = std::to_array<FormatList FormatCatalogue::*>(
      {&FormatCatalogue::startList, &FormatCatalogue::endList, &FormatCatalogue::lastList});
  static_assert(kLists.size() == kAnchorListCount, "one member per list, in the lists' order");
  return this->*kLists[listIndex(which)];
}

const FormatList& FormatCatalogue::list(AnchorList which) const {
  // The non-const overload only picks a member and changes nothing, so the const one reuses it.
  return const_cast<FormatCatalogue*>(this)->list(which);
}

std::optional<FileTime> FormatCatalogue::findSourceFile(const std::string& name) const {
  auto found = sourceFiles.find(name);
  if (found == sourceFiles.end()) return std::nullopt;
  return found->second;
}

void FormatCatalogue::addSourceFile(const std::string& name, FileTime time) {
  sourceFiles.insert_or_assign(name, time);
}

int FormatCatalogue::findOrAddGroup(std::string_view name, std::int16_t attribute) {
  // Building the candidate first cuts the name the way stored names were cut, so two names alike
  // in their first 31 bytes find the same group.
  FormatGroup candidate(name, attribute);
  for (std::size_t index = groups.size(); index-- > 0;) {
    if (platform::equalsIgnoringAsciiCase(groups[index].nameText(), candidate.nameText())) {
      return static_cast<int>(index);
    }
  }
  if (groups.size() >= kMaxGroups) return -1;
  groups.push_back(candidate);
  return static_cast<int>(groups.size() - 1);
}

std::int16_t FormatCatalogue::groupAttribute(std::size_t group) const {
  // An index past the table falls back to group 0; the empty check covers a table left empty, such
  // as a moved-from catalogue's.
  if (group >= groups.size()) group = 0;
  return groups.empty() ? kDefaultGroupAttribute : groups[group].attribute;
}

}  // namespace zeph
