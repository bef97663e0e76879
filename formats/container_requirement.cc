#include "formats/container_requirement.h"

namespace zeph {

ContainerFamily familyOf(RequirementKind kind) {
  switch (kind) {
    case RequirementKind::zipMember:
      return ContainerFamily::zip;
    case RequirementKind::ole2Entry:
    case RequirementKind::ole2Class:
      return ContainerFamily::ole2;
    case RequirementKind::xmlRoot:
    case RequirementKind::xmlAttribute:
      return ContainerFamily::xml;
    case RequirementKind::tiffTag:
      return ContainerFamily::tiff;
  }
  return ContainerFamily::none;
}

ContainerFamily familyOf(const ContainerRequirements& requirements) {
  if (requirements.empty()) return ContainerFamily::none;
  ContainerFamily family = familyOf(requirements.front().kind);
  for (const ContainerRequirement& requirement : requirements) {
    if (familyOf(requirement.kind) != family) return ContainerFamily::none;
  }
  return family;
}

namespace {

std::string_view oneViolation(const ContainerRequirement& requirement) {
  if (familyOf(requirement.kind) == ContainerFamily::none) return "requirement kind";
  if (requirement.name.size() > kMaxRequirementName) return "requirement name";
  if (requirement.bytes.size() > kMaxRequirementBytes) return "requirement bytes";
  switch (requirement.kind) {
    case RequirementKind::zipMember:
      if (requirement.name.empty()) return "member name";
      if (std::uint64_t{requirement.first} + requirement.span + requirement.bytes.size() >
          kMaxMemberContent) {
        return "member content beyond what is inflated";
      }
      return {};
    case RequirementKind::ole2Class:
      return requirement.bytes.size() == 16 ? std::string_view{} : "class identifier";
    case RequirementKind::ole2Entry:
    case RequirementKind::xmlRoot:
    case RequirementKind::xmlAttribute:
      return requirement.name.empty() ? "requirement without a name" : std::string_view{};
    case RequirementKind::tiffTag:
      return requirement.first > 0xFFFF ? "TIFF tag number" : std::string_view{};
  }
  return "requirement kind";
}

}  // namespace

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
  if (!in.ok() || count > kMaxRequirements) return false;
  requirements.resize(count);
  for (ContainerRequirement& requirement : requirements) {
    requirement.kind = static_cast<RequirementKind>(in.u8());
    requirement.first = in.u32();
    requirement.span = in.u32();
    if (!readShortText(in, requirement.name) || !readShortText(in, requirement.bytes)) return false;
  }
  return in.ok() && requirementsViolation(requirements).empty();
}

}  // namespace zeph
