/*
 * Checks, matches and serialises a format's container requirements, leaning on each kind's row for
 * its own rule. requirementsViolation is the one gate: readRequirements ends with it, and the
 * datafile encoder runs it before writeRequirements. That keeps stored lists within their one-byte
 * counts and lengths.
 */
#include "formats/container_requirement.h"

#include "formats/container_family.h"

namespace zeph {

namespace {

// The kind is checked first, so row is never null when its violation hook runs. The shared length
// limits are tested before the kind's own rule.
std::string_view oneViolation(const ContainerRequirement& requirement) {
  const RequirementKindRow* row = requirementKindRow(requirement.kind);
  if (row == nullptr) return "requirement kind";
  if (requirement.name.size() > kMaxRequirementName) return "requirement name";
  if (requirement.bytes.size() > kMaxRequirementBytes) return "requirement bytes";
  return row->violation(requirement);
}

}  // namespace

// find returns the earliest match at or after first, and its distance from first must not exceed
// span. With first 30 and span 8, a match at 38 passes but one first found at 39 fails. A first
// past the end of content finds nothing.
bool contentHolds(std::string_view content, const ContainerRequirement& requirement) {
  std::size_t at = content.find(requirement.bytes, requirement.first);
  return at != std::string_view::npos && at - requirement.first <= requirement.span;
}

std::string_view requirementsViolation(const ContainerRequirements& requirements) {
  if (requirements.size() > kMaxRequirements) return "too many requirements";
  if (!requirements.empty() && familyOf(requirements) == ContainerFamily::none) {
    return "requirements of two container families";
  }
  for (const ContainerRequirement& requirement : requirements) {
    if (std::string_view violation = oneViolation(requirement); !violation.empty()) {
      return violation;
    }
  }
  return {};
}

void writeRequirements(ByteWriter& out, const ContainerRequirements& requirements) {
  out.u8(static_cast<std::uint8_t>(requirements.size()));
  for (const ContainerRequirement& requirement : requirements) {
    out.u8(static_cast<std::uint8_t>(requirement.kind));
    out.u32(requirement.first);
    out.u32(requirement.span);
    writeShortText(out, requirement.name);
    writeShortText(out, requirement.bytes);
  }
}

bool readRequirements(ByteReader& in, ContainerRequirements& requirements) {
  std::size_t count = in.u8();
  // The count is bounded before resize, so a stored byte can never size the vector beyond
  // kMaxRequirements.
  if (!in.ok() || count > kMaxRequirements) return false;
  requirements.resize(count);
  for (ContainerRequirement& requirement : requirements) {
    requirement.kind = static_cast<RequirementKind>(in.u8());
    requirement.first = in.u32();
    requirement.span = in.u32();
    if (!readShortText(in, requirement.name) || !readShortText(in, requirement.bytes)) return false;
  }
  // A list that reads intact but breaks a rule (mixed families, unknown kind) is still refused, so
  // a loaded record always passes requirementsViolation.
  return in.ok() && requirementsViolation(requirements).empty();
}

}  // namespace zeph
