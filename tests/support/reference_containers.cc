/*
 * Decides whether a file's container meets a format's requirements without any index.
 * holdsByReference hands each requirement to holdsOne, which picks a reader by the family of the
 * requirement's kind. That reader parses the container from the ByteSource afresh and compares
 * names and contents directly. Member content is read with a cap of kMaxMemberContent.
 */
#include "support/reference_containers.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "formats/container_family.h"
#include "identify/ole2_reader.h"
#include "identify/ole2_stream.h"
#include "identify/tiff_reader.h"
#include "identify/xml_root_reader.h"
#include "identify/zip_reader.h"
#include "platform/text.h"

namespace zeph::testing {

namespace {

// There are three forms. A trailing slash asks for any member strictly inside that prefix: "word/"
// takes "word/a.xml" but not "word/". A leading star asks for a suffix with at least one byte
// before it: "*.xml" takes "a.xml" but not ".xml". Anything else must match exactly.
bool memberNameMatches(std::string_view member, std::string_view wanted) {
  if (wanted.ends_with('/')) return member.starts_with(wanted) && member.size() > wanted.size();
  if (wanted.starts_with('*')) {
    wanted.remove_prefix(1);
    return member.ends_with(wanted) && member.size() > wanted.size();
  }
  return member == wanted;
}

// Only the first occurrence at or after `first` counts, and it must start at most `span` bytes
// later. With first 4 and span 2, a hit at 6 passes and a hit at 7 fails.
bool contentMatches(std::string_view content, const ContainerRequirement& requirement) {
  std::size_t at = content.find(requirement.bytes, requirement.first);
  return at != std::string_view::npos && at - requirement.first <= requirement.span;
}

bool zipHolds(ByteSource& source, const ContainerRequirement& requirement) {
  auto members = readZipMembers(source);
  if (!members) return false;
  for (const ZipMember& member : *members) {
    if (!memberNameMatches(member.name, requirement.name)) continue;
    // Empty bytes mean the name alone is enough. A member whose content cannot be read is passed
    // over, and a later member with a matching name may still satisfy the requirement.
    if (requirement.bytes.empty()) return true;
    auto content = readZipContent(source, member, kMaxMemberContent);
    if (content && contentMatches(*content, requirement)) return true;
  }
  return false;
}

bool ole2Holds(ByteSource& source, const ContainerRequirement& requirement) {
  auto directory = readOle2Directory(source);
  if (!directory) return false;
  // A class requirement compares the root class bytes exactly. A user-type requirement accepts a
  // prefix of either recorded name. Any other kind looks for a root entry with the same name,
  // ignoring ASCII case, and then checks that stream's content.
  if (requirement.kind == RequirementKind::ole2Class) {
    return std::string(directory->rootClass.begin(), directory->rootClass.end()) ==
           requirement.bytes;
  }
  if (requirement.kind == RequirementKind::ole2UserType) {
    auto names = readOle2UserType(source, *directory);
    return names && (names->userType.starts_with(requirement.bytes) ||
                     names->clipboardFormat.starts_with(requirement.bytes));
  }
  bool named = std::any_of(directory->rootNames.begin(), directory->rootNames.end(),
                           [&](const std::string& name) {
                             return platform::equalsIgnoringAsciiCase(name, requirement.name);
                           });
  if (!named || requirement.bytes.empty()) return named;
  auto content = readOle2Stream(source, *directory, requirement.name, kMaxMemberContent);
  return content && contentMatches(*content, requirement);
}

bool xmlHolds(ByteSource& source, const ContainerRequirement& requirement) {
  auto root = readXmlRoot(source);
  if (!root) return false;
  if (requirement.kind == RequirementKind::xmlRoot) {
    // Empty bytes skip the namespace check.
    return root->name == requirement.name &&
           (requirement.bytes.empty() || root->space == requirement.bytes);
  }
  return std::any_of(root->attributes.begin(), root->attributes.end(), [&](const auto& attribute) {
    return attribute.first == requirement.name && attribute.second == requirement.bytes;
  });
}

bool tiffHolds(ByteSource& source, const ContainerRequirement& requirement) {
  auto tags = readTiffTags(source);
  if (!tags) return false;
  return std::any_of(tags->begin(), tags->end(), [&](const TiffTag& tag) {
    // Here `first` holds the tag number, and the tag's text need only begin with the bytes.
    return tag.number == requirement.first && tag.text.starts_with(requirement.bytes);
  });
}

bool holdsOne(ByteSource& source, const ContainerRequirement& requirement) {
  switch (familyOf(requirement.kind)) {
    case ContainerFamily::zip:
      return zipHolds(source, requirement);
    case ContainerFamily::ole2:
      return ole2Holds(source, requirement);
    case ContainerFamily::xml:
      return xmlHolds(source, requirement);
    case ContainerFamily::tiff:
      return tiffHolds(source, requirement);
    // A kind with no container family meets nothing.
    case ContainerFamily::none:
      break;
  }
  return false;
}

}  // namespace

// An empty list holds. Otherwise all_of stops at the first requirement that fails, and each
// requirement reads the container again.
bool holdsByReference(ByteSource& source, const ContainerRequirements& requirements) {
  return std::all_of(
      requirements.begin(), requirements.end(),
      [&](const ContainerRequirement& requirement) { return holdsOne(source, requirement); });
}

}  // namespace zeph::testing
