#include "identify/container_stage.h"

#include <algorithm>
#include <string_view>

namespace zeph {

namespace {

// The bytes at one of the offsets the requirement allows.
bool contentMatches(std::string_view content, const ContainerRequirement& requirement) {
  std::size_t at = content.find(requirement.bytes, requirement.first);
  return at != std::string_view::npos && at - requirement.first <= requirement.span;
}

}  // namespace

void ContainerFinds::start(const RequirementIndex& index) {
  for (std::uint32_t entry : decided) verdicts[entry] = 0;
  decided.clear();
  for (std::uint32_t name : namesFound) names[name] = 0;
  namesFound.clear();
  // Every flag is clear now, whichever index set them.
  if (verdicts.size() < index.entryCount()) verdicts.resize(index.entryCount(), 0);
  if (names.size() < index.nameCount()) names.resize(index.nameCount(), 0);
  nameMembers.clear();
  membersScanned.clear();
}

ContainerStage::ContainerStage(const RequirementIndex& index, ContainerFinds& finds,
                               ByteSource& source)
    : index_(index), finds_(finds), source_(source) {
  finds_.start(index);
}

bool ContainerStage::holds(std::span<const std::uint32_t> entries) {
  return std::all_of(entries.begin(), entries.end(),
                     [this](std::uint32_t entry) { return holdsOne(entry); });
}

bool ContainerStage::mayHold(std::span<const std::uint32_t> entries) const {
  return std::none_of(entries.begin(), entries.end(),
                      [this](std::uint32_t entry) { return knownToFail(entry); });
}

bool ContainerStage::knownToFail(std::uint32_t entry) const {
  if (finds_.verdicts[entry] != undecided) return finds_.verdicts[entry] == failed;
  // Once the members are known, a name none of them answers to fails whatever else is asked.
  if (!zip_ || index_.kindOf(entry) != RequirementKind::zipMember) return false;
  return !*zip_ || finds_.names[index_.nameOf(entry)] == 0;
}

bool ContainerStage::holdsOne(std::uint32_t entry) {
  if (finds_.verdicts[entry] == undecided) settle(entry, decide(entry) ? held : failed);
  return finds_.verdicts[entry] == held;
}

void ContainerStage::settle(std::uint32_t entry, Verdict verdict) {
  if (finds_.verdicts[entry] != undecided) return;
  finds_.verdicts[entry] = verdict;
  finds_.decided.push_back(entry);
}

void ContainerStage::noteName(std::uint32_t name) {
  if (finds_.names[name] != 0) return;
  finds_.names[name] = 1;
  finds_.namesFound.push_back(name);
}

bool ContainerStage::decide(std::uint32_t entry) {
  switch (familyOf(index_.kindOf(entry))) {
    case ContainerFamily::zip:
      return zipHolds(entry);
    case ContainerFamily::ole2:
      return ole2Holds(entry);
    case ContainerFamily::xml:
      return xmlHolds(index_.requirement(entry));
    case ContainerFamily::tiff:
      return tiffHolds(index_.requirement(entry));
    case ContainerFamily::none:
      break;
  }
  return false;
}

const std::vector<ZipMember>* ContainerStage::zipMembers() {
  if (!zip_) {
    zip_ = readZipMembers(source_);
    if (!*zip_) return nullptr;
    const std::vector<ZipMember>& members = **zip_;
    for (std::uint32_t member = 0; member < members.size(); ++member) {
      index_.zipNamesOf(members[member].name, [&](std::uint32_t name) {
        noteName(name);
        finds_.nameMembers.emplace_back(name, member);
      });
    }
    std::sort(finds_.nameMembers.begin(), finds_.nameMembers.end());
    finds_.membersScanned.assign(members.size(), 0);
  }
  return *zip_ ? &**zip_ : nullptr;
}

// The members answering to the entry's name are looked into in archive order until one holds
// its bytes, each read at most once per file. Most files are decided by one of their family's
// first formats: the first few looks compare one entry's bytes alone; past them, one pass over
// each member settles every entry found in it, however many formats ask.
bool ContainerStage::zipHolds(std::uint32_t entry) {
  // Read already for most of the formats that ask: no call to find that out.
  if (zip_ ? !*zip_ : zipMembers() == nullptr) return false;
  std::uint32_t name = index_.nameOf(entry);
  if (finds_.names[name] == 0) return false;
  if (!index_.wantsBytes(entry)) return true;
  const ContainerRequirement& requirement = index_.requirement(entry);
  auto first = std::lower_bound(finds_.nameMembers.begin(), finds_.nameMembers.end(),
                                std::pair<std::uint32_t, std::uint32_t>{name, 0});
  for (auto at = first; at != finds_.nameMembers.end() && at->first == name; ++at) {
    if (!scanning_) {
      if (const std::optional<std::string>* content = lookAlone(at->second)) {
        if (*content && contentMatches(**content, requirement)) return true;
        continue;
      }
      scanning_ = true;
    }
    if (finds_.membersScanned[at->second] == 0) scanMember(at->second);
    if (finds_.verdicts[entry] == held) return true;
  }
  return false;
}

// The member's content for one more look of one entry alone, or null once the looks or the
// contents held for them run out.
const std::optional<std::string>* ContainerStage::lookAlone(std::uint32_t member) {
  if (looksAlone_ == kMaxLooksAlone) return nullptr;
  const std::optional<std::string>* content = heldContent(member);
  if (content == nullptr) {
    if (held_.size() == kMaxHeldContents) return nullptr;
    content = &held_.emplace_back(member, readContent(member)).second;
  }
  ++looksAlone_;
  return content;
}

const std::optional<std::string>* ContainerStage::heldContent(std::uint32_t member) const {
  for (const auto& [heldMember, content] : held_) {
    if (heldMember == member) return &content;
  }
  return nullptr;
}

std::optional<std::string> ContainerStage::readContent(std::uint32_t member) {
  return readZipContent(source_, (**zip_)[member], kMaxMemberContent);
}

void ContainerStage::scanMember(std::uint32_t member) {
  finds_.membersScanned[member] = 1;
  std::optional<std::string> read;
  const std::optional<std::string>* content = heldContent(member);
  if (content == nullptr) content = &(read = readContent(member));
  if (!*content) return;
  index_.findContent(**content, [&](std::uint32_t entry, std::size_t start) {
    if (finds_.verdicts[entry] != undecided) return;
    const ContainerRequirement& requirement = index_.requirement(entry);
    if (start < requirement.first || start - requirement.first > requirement.span) return;
    // The bytes count only in a member of the entry's name.
    std::pair<std::uint32_t, std::uint32_t> pair{index_.nameOf(entry), member};
    if (std::binary_search(finds_.nameMembers.begin(), finds_.nameMembers.end(), pair)) {
      settle(entry, held);
    }
  });
}

bool ContainerStage::ole2Holds(std::uint32_t entry) {
  if (!ole2_) {
    ole2_ = readOle2Directory(source_);
    if (*ole2_) {
      for (const std::string& name : (*ole2_)->names)
        index_.ole2NamesOf(name, [this](std::uint32_t found) { noteName(found); });
    }
  }
  if (!*ole2_) return false;
  const ContainerRequirement& requirement = index_.requirement(entry);
  if (requirement.kind == RequirementKind::ole2Class) {
    const Ole2Directory& directory = **ole2_;
    return std::equal(directory.rootClass.begin(), directory.rootClass.end(),
                      requirement.bytes.begin(), requirement.bytes.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  }
  return finds_.names[index_.nameOf(entry)] != 0;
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
