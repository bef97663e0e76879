// The ZIP family's container reader: members by name, and bytes in their content.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "identify/container_reader.h"
#include "identify/zip_reader.h"

namespace zeph {

namespace {

// The archive's members are read once, and each member name is looked up once in the index's
// names. A member's content is inflated at most once: most files are decided by one of their
// family's first formats, so the first few looks compare one entry's bytes alone; past them, one
// pass over each member settles every entry found in it, however many formats ask.
class ZipContainer final : public ContainerReader {
 public:
  void start() override {
    read_ = false;
    members_.reset();
    nameMembers_.clear();
    membersScanned_.clear();
    looksAlone_ = 0;
    held_.clear();
    scanning_ = false;
  }

  bool decide(std::uint32_t entry, const ContainerLook& look) override;

  // Once the members are known, a name none of them answers to fails whatever else is asked.
  bool knownToFail(std::uint32_t entry, const ContainerLook& look) const override {
    return read_ && (!members_ || !look.finds.named(look.index.nameOf(entry)));
  }

 private:
  void readMembers(const ContainerLook& look);
  const std::optional<std::string>* lookAlone(std::uint32_t member, const ContainerLook& look);
  const std::optional<std::string>* heldContent(std::uint32_t member) const;
  std::optional<std::string> readContent(std::uint32_t member, const ContainerLook& look) const;
  void scanMember(std::uint32_t member, const ContainerLook& look);

  bool read_ = false;
  std::optional<std::vector<ZipMember>> members_;
  // Each member (by its place in the archive) with each name it answers to, sorted by name, then
  // member: the members whose content a requirement looks into.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> nameMembers_;
  std::vector<std::uint8_t> membersScanned_;  // by member: its content looked into already
  // Looks of one entry's bytes alone, and the member contents read for them, at most a few per
  // file: a member held is never read again, and once they run out every look is a pass.
  static constexpr std::size_t kMaxLooksAlone = 16;
  static constexpr std::size_t kMaxHeldContents = 8;
  std::size_t looksAlone_ = 0;
  std::vector<std::pair<std::uint32_t, std::optional<std::string>>> held_;
  bool scanning_ = false;
};

void ZipContainer::readMembers(const ContainerLook& look) {
  read_ = true;
  members_ = readZipMembers(look.source);
  if (!members_) return;
  for (std::uint32_t member = 0; member < members_->size(); ++member) {
    look.index.namesOf(ContainerFamily::zip, (*members_)[member].name, [&](std::uint32_t name) {
      look.finds.noteName(name);
      nameMembers_.emplace_back(name, member);
    });
  }
  std::sort(nameMembers_.begin(), nameMembers_.end());
  membersScanned_.assign(members_->size(), 0);
}

// The members answering to the entry's name are looked into in archive order until one holds
// its bytes, each read at most once per file.
bool ZipContainer::decide(std::uint32_t entry, const ContainerLook& look) {
  if (!read_) readMembers(look);
  if (!members_) return false;
  std::uint32_t name = look.index.nameOf(entry);
  if (!look.finds.named(name)) return false;
  if (!look.index.wantsBytes(entry)) return true;
  const ContainerRequirement& requirement = look.index.requirement(entry);
  auto first = std::lower_bound(nameMembers_.begin(), nameMembers_.end(),
                                std::pair<std::uint32_t, std::uint32_t>{name, 0});
  for (auto at = first; at != nameMembers_.end() && at->first == name; ++at) {
    if (!scanning_) {
      if (const std::optional<std::string>* content = lookAlone(at->second, look)) {
        if (*content && contentHolds(**content, requirement)) return true;
        continue;
      }
      scanning_ = true;
    }
    if (membersScanned_[at->second] == 0) scanMember(at->second, look);
    if (look.finds.verdict(entry) == ContainerFinds::held) return true;
  }
  return false;
}

// The member's content for one more look of one entry alone, or null once the looks or the
// contents held for them run out.
const std::optional<std::string>* ZipContainer::lookAlone(std::uint32_t member,
                                                          const ContainerLook& look) {
  if (looksAlone_ == kMaxLooksAlone) return nullptr;
  const std::optional<std::string>* content = heldContent(member);
  if (content == nullptr) {
    if (held_.size() == kMaxHeldContents) return nullptr;
    content = &held_.emplace_back(member, readContent(member, look)).second;
  }
  ++looksAlone_;
  return content;
}

const std::optional<std::string>* ZipContainer::heldContent(std::uint32_t member) const {
  for (const auto& [heldMember, content] : held_) {
    if (heldMember == member) return &content;
  }
  return nullptr;
}

std::optional<std::string> ZipContainer::readContent(std::uint32_t member,
                                                     const ContainerLook& look) const {
  return readZipContent(look.source, (*members_)[member], kMaxMemberContent);
}

void ZipContainer::scanMember(std::uint32_t member, const ContainerLook& look) {
  membersScanned_[member] = 1;
  std::optional<std::string> read;
  const std::optional<std::string>* content = heldContent(member);
  if (content == nullptr) content = &(read = readContent(member, look));
  if (!*content) return;
  look.index.findContent(**content, [&](std::uint32_t entry, std::size_t start) {
    if (look.finds.verdict(entry) != ContainerFinds::undecided) return;
    const ContainerRequirement& requirement = look.index.requirement(entry);
    if (start < requirement.first || start - requirement.first > requirement.span) return;
    // The bytes count only in a member of the entry's name.
    std::pair<std::uint32_t, std::uint32_t> pair{look.index.nameOf(entry), member};
    if (std::binary_search(nameMembers_.begin(), nameMembers_.end(), pair)) {
      look.finds.settle(entry, ContainerFinds::held);
    }
  });
}

}  // namespace

std::unique_ptr<ContainerReader> makeZipContainer() {
  return std::make_unique<ZipContainer>();
}

}  // namespace zeph
