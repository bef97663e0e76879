#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_io.h"

namespace zeph {

// What a requirement asks of a container; each kind belongs to one family, and its row
// (formats/container_family.cc) tells how it is written and read. A format's requirements all
// belong to one family and must all hold for the format to match. The numbers are stored in
// datafiles.
enum class RequirementKind : std::uint8_t {
  // A ZIP member named `name` (a name ending in "/" is a directory: any member under it; one
  // beginning with "*" any member whose name ends with the rest), and, when
  // `bytes` is not empty, those bytes at an offset from `first` to `first + span` of the member's
  // content, or anywhere in what is read of it when `first` is 0 and `span` kAnyOffset.
  zipMember = 1,
  // An OLE2 compound file whose root storage holds a stream or storage named `name` (in either
  // case), and, when `bytes` is not empty, a stream of that name holding them as a ZIP member's
  // content does.
  ole2Entry = 2,
  // An OLE2 compound file whose root entry's class identifier is `bytes` (16 bytes, as stored).
  ole2Class = 3,
  // An XML document whose root element's local name is `name`, in the namespace `bytes` when
  // that is not empty.
  xmlRoot = 4,
  // An XML document whose root element has an attribute of local name `name` and value `bytes`.
  xmlAttribute = 5,
  // A TIFF file whose first image directory holds the tag numbered `first`, and, when `bytes` is
  // not empty, an ASCII value starting with them.
  tiffTag = 6,
  // An OLE2 compound file whose CompObj stream names a user type or clipboard format beginning
  // with `bytes`.
  ole2UserType = 7,
};

// Limits of one requirement and of a format's requirements, shared by the compiler, the datafile
// and the readers.
inline constexpr std::size_t kMaxRequirements = 8;
inline constexpr std::size_t kMaxRequirementName = 255;
// The most member content a requirement may reach into: what the container stage inflates.
inline constexpr std::uint32_t kMaxMemberContent = 8192;
inline constexpr std::size_t kMaxRequirementBytes = 255;
// The span of a requirement whose bytes may lie anywhere in what is read of the member, however
// much that is.
inline constexpr std::uint32_t kAnyOffset = UINT32_MAX;

struct ContainerRequirement {
  RequirementKind kind = RequirementKind::zipMember;
  std::uint32_t first = 0;
  std::uint32_t span = 0;
  std::string name;
  std::string bytes;

  bool operator==(const ContainerRequirement&) const = default;
};

using ContainerRequirements = std::vector<ContainerRequirement>;

// Whether the requirement's bytes lie in `content` at one of the offsets it allows.
bool contentHolds(std::string_view content, const ContainerRequirement& requirement);

// The first rule the requirements break as a short text, empty when they break none: at most
// kMaxRequirements, one family, names and bytes within their limits, a ZIP member's content
// within kMaxMemberContent, a class identifier of 16 bytes.
std::string_view requirementsViolation(const ContainerRequirements& requirements);

// Field-by-field form in the datafile: a count, then per requirement its kind (1), first (4),
// span (4), the name's length (1) and bytes, the bytes' length (1) and bytes.
void writeRequirements(ByteWriter& out, const ContainerRequirements& requirements);
bool readRequirements(ByteReader& in, ContainerRequirements& requirements);

}  // namespace zeph
