#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/container_requirement.h"

namespace zeph {

// The container families a requirement may look into, in the order of their rows.
enum class ContainerFamily : std::uint8_t { none, zip, ole2, xml, tiff };
inline constexpr std::size_t kContainerFamilyCount = 5;

// Why a requirement's value, as a pattern file writes it, was refused.
enum class RequirementFault : std::uint8_t {
  none,
  memberName,
  memberContent,
  classId,
  xmlName,
  tiffTag,
  userType,
};

// How the name of a requirement picks what the container holds.
enum class NameRule : std::uint8_t {
  // The requirement names nothing held (a class identifier, an XML root, a TIFF tag).
  none,
  // A ZIP member: the member of that name, "directory/" any member under it, "*end" any member
  // whose
  // name ends so.
  member,
  // A stream or storage of the root storage, of that name, its ASCII letters in either case.
  entry,
};

// One kind of requirement: the number the datafile stores, the key a pattern file writes it
// with, how its name is looked up, whether its bytes are looked for in a member's content, how
// its value is read and what it must keep to. `example` is a value the parser accepts, which
// the fuzz targets and tests take to have a requirement of every kind.
struct RequirementKindRow {
  RequirementKind kind;
  std::string_view key;
  NameRule names;
  bool bytesInContent;
  RequirementFault (*parse)(std::string_view value, ContainerRequirement& requirement);
  std::string_view (*violation)(const ContainerRequirement& requirement);
  std::string_view example;
};

// One container family: its requirement kinds. What reads the container is the identifier's
// reader of the same family (identify/container_reader.h).
struct ContainerFamilyRow {
  ContainerFamily family;
  std::string_view name;
  std::span<const RequirementKindRow> kinds;
};

// Every family, in the order of ContainerFamily (none excepted).
std::span<const ContainerFamilyRow> containerFamilies();

// The row of a kind, by the number stored or by the key written (in any case); null for none.
const RequirementKindRow* requirementKindRow(RequirementKind kind);
const RequirementKindRow* requirementKindRow(std::string_view key);

// The family of a kind; none for a number that is no kind.
ContainerFamily familyOf(RequirementKind kind);
// The family of a format's requirements: none when it has none or they disagree.
ContainerFamily familyOf(const ContainerRequirements& requirements);

// The key a requirement of `kind` is written with ("zip_member", ...); empty for none.
std::string_view requirementKey(RequirementKind kind);

}  // namespace zeph
