/*
 * Parses one container requirement line into a FormatRecord. The key picks a row of the
 * requirement kinds, the row parses the value, and resultOf turns the row's fault into the
 * diagnostic that is reported.
 */
#include "patterns/container_line.h"

#include "formats/container_family.h"

namespace zeph {

namespace {

// The diagnostic each refusal of a requirement's value is reported with.
PropertyResult resultOf(RequirementFault fault) {
  // Indexed by the fault's value, so this order must follow RequirementFault's, with fault 0 as
  // accepted; the static_assert checks only the count.
  constexpr PropertyResult kResults[] = {
      PropertyResult::accepted,    PropertyResult::badMemberName, PropertyResult::badMemberContent,
      PropertyResult::badClassId,  PropertyResult::badXmlName,    PropertyResult::badTiffTag,
      PropertyResult::badUserType,
  };
  static_assert(std::size(kResults) == static_cast<std::size_t>(RequirementFault::userType) + 1);
  return kResults[static_cast<std::size_t>(fault)];
}

}  // namespace

std::optional<PropertyResult> parseRequirementLine(FormatRecord& format, std::string_view key,
                                                   std::string_view value) {
  const RequirementKindRow* row = requirementKindRow(key);
  if (row == nullptr) return std::nullopt;
  ContainerRequirement requirement;
  requirement.kind = row->kind;
  PropertyResult result = resultOf(row->parse(value, requirement));
  if (result != PropertyResult::accepted) return result;
  // The value is checked before the limit, so a bad value is reported even on a full format.
  if (format.requirements.size() >= kMaxRequirements) return PropertyResult::tooManyRequirements;
  // Comparing with the first requirement is enough, since every requirement added has passed this
  // same test.
  if (!format.requirements.empty() &&
      familyOf(format.requirements.front().kind) != familyOf(requirement.kind)) {
    return PropertyResult::mixedContainers;
  }
  format.requirements.push_back(std::move(requirement));
  return PropertyResult::accepted;
}

}  // namespace zeph
