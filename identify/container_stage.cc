#include "identify/container_stage.h"

#include <algorithm>
#include <string_view>

#include "identify/bit_table.h"

namespace zeph {

namespace {

// Members whose content one file may have inflated; more distinct members than this in one
// catalogue's requirements are read again rather than held.
constexpr std::size_t kMaxHeldContents = 8;

// "folder/" names any member under the folder, "*end" any member whose name ends so (a
// wheel's "*.dist-info/WHEEL"), anything else one member.
bool memberNameMatches(std::string_view member, std::string_view wanted) {
  if (wanted.ends_with('/')) return member.starts_with(wanted) && member.size() > wanted.size();
  if (wanted.starts_with('*')) {
    wanted.remove_prefix(1);
    return member.ends_with(wanted) && member.size() > wanted.size();
  }
  return member == wanted;
}

// The bytes at one of the offsets the requirement allows.
bool contentMatches(std::string_view content, const ContainerRequirement& requirement) {
  std::size_t at = content.find(requirement.bytes, requirement.first);
  return at != std::string_view::npos && at - requirement.first <= requirement.span;
}

}  // namespace

bool ContainerStage::holds(const ContainerRequirements& requirements) {
  return std::all_of(
      requirements.begin(), requirements.end(),
      [this](const ContainerRequirement& requirement) { return holdsOne(requirement); });
}

bool ContainerStage::mayHold(const ContainerRequirements& requirements) {
  if (!zip_) return true;
  return std::all_of(
      requirements.begin(), requirements.end(), [this](const ContainerRequirement& requirement) {
        return requirement.kind != RequirementKind::zipMember ||
               (*zip_ && !absentByLength(requirement.name) && hasMemberNamed(requirement.name));
      });
}

// The same names as memberNameMatches takes, found in the sorted list: a folder's members sort
// right after the folder's own name. Asked only for a name its length did not turn away.
bool ContainerStage::hasMemberNamed(std::string_view wanted) {
  if (wanted.ends_with('/')) {
    auto after = std::upper_bound(sortedNames_.begin(), sortedNames_.end(), wanted);
    return after != sortedNames_.end() && after->starts_with(wanted);
  }
  if (wanted.starts_with('*')) {
    return std::any_of(sortedNames_.begin(), sortedNames_.end(),
                       [wanted](std::string_view name) { return memberNameMatches(name, wanted); });
  }
  return std::binary_search(sortedNames_.begin(), sortedNames_.end(), wanted);
}

void ContainerStage::sortNames() {
  for (const ZipMember& member : **zip_) {
    sortedNames_.push_back(member.name);
    setBit(nameLengths_, member.name.size() % 256);
    longestName_ = std::max(longestName_, member.name.size());
  }
  std::sort(sortedNames_.begin(), sortedNames_.end());
  namesSorted_ = true;
}

bool ContainerStage::holdsOne(const ContainerRequirement& requirement) {
  switch (familyOf(requirement.kind)) {
    case ContainerFamily::zip:
      return zipHolds(requirement);
    case ContainerFamily::ole2:
      return ole2Holds(requirement);
    case ContainerFamily::xml:
      return xmlHolds(requirement);
    case ContainerFamily::tiff:
      return tiffHolds(requirement);
    case ContainerFamily::none:
      break;
  }
  return false;
}

bool ContainerStage::zipHolds(const ContainerRequirement& requirement) {
  if (!zip_) zip_ = readZipMembers(source_);
  if (!*zip_) return false;
  for (const ZipMember& member : **zip_) {
    if (!memberNameMatches(member.name, requirement.name)) continue;
    if (requirement.bytes.empty()) return true;
    const std::optional<std::string>& content = memberContent(member);
    if (content && contentMatches(*content, requirement)) return true;
  }
  return false;
}

const std::optional<std::string>& ContainerStage::memberContent(const ZipMember& member) {
  for (const auto& [name, content] : contents_) {
    if (name == member.name) return content;
  }
  if (contents_.size() >= kMaxHeldContents) contents_.erase(contents_.begin());
  contents_.emplace_back(member.name, readZipContent(source_, member, kMaxMemberContent));
  return contents_.back().second;
}

bool ContainerStage::ole2Holds(const ContainerRequirement& requirement) {
  if (!ole2_) ole2_ = readOle2Directory(source_);
  if (!*ole2_) return false;
  const Ole2Directory& directory = **ole2_;
  if (requirement.kind == RequirementKind::ole2Class) {
    return std::equal(directory.rootClass.begin(), directory.rootClass.end(),
                      requirement.bytes.begin(), requirement.bytes.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  }
  return std::find(directory.names.begin(), directory.names.end(), requirement.name) !=
         directory.names.end();
}

bool ContainerStage::xmlHolds(const ContainerRequirement& requirement) {
  if (!xml_) xml_ = readXmlRoot(source_);
  if (!*xml_) return false;
  const XmlRoot& root = **xml_;
  if (requirement.kind == RequirementKind::xmlRoot) {
    return root.name == requirement.name &&
           (requirement.bytes.empty() || root.space == requirement.bytes);
  }
  return std::any_of(root.attributes.begin(), root.attributes.end(), [&](const auto& attribute) {
    return attribute.first == requirement.name && attribute.second == requirement.bytes;
  });
}

bool ContainerStage::tiffHolds(const ContainerRequirement& requirement) {
  if (!tiff_) tiff_ = readTiffTags(source_);
  if (!*tiff_) return false;
  return std::any_of((*tiff_)->begin(), (*tiff_)->end(), [&](const TiffTag& tag) {
    return tag.number == requirement.first && tag.text.starts_with(requirement.bytes);
  });
}

}  // namespace zeph
