// The OLE2 family's container reader: the names of the streams and storages the root storage
// holds itself, the root entry's class, the start of the root's streams and the names its
// CompObj stream gives. What an embedded object's storage holds never decides the file's kind: a
// workbook with a Word document inside is a workbook.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "identify/container_reader.h"
#include "identify/ole2_reader.h"
#include "identify/ole2_stream.h"
#include "platform/text.h"

namespace zeph {

namespace {

class Ole2Container final : public ContainerReader {
 public:
  void start() override {
    read_ = false;
    directory_.reset();
    userTypeRead_ = false;
    userType_.reset();
    streams_.clear();
  }

  bool decide(std::uint32_t entry, const ContainerLook& look) override {
    if (!read_) readDirectory(look);
    if (!directory_) return false;
    const ContainerRequirement& requirement = look.index.requirement(entry);
    switch (requirement.kind) {
      case RequirementKind::ole2Class:
        return std::equal(directory_->rootClass.begin(), directory_->rootClass.end(),
                          requirement.bytes.begin(), requirement.bytes.end(),
                          [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
      case RequirementKind::ole2UserType:
        return userTypeBegins(requirement.bytes, look);
      default:
        break;
    }
    if (!look.finds.named(look.index.nameOf(entry))) return false;
    if (!look.index.wantsBytes(entry)) return true;
    const std::optional<std::string>* content = streamContent(requirement.name, look);
    return content != nullptr && *content && contentHolds(**content, requirement);
  }

 private:
  void readDirectory(const ContainerLook& look) {
    read_ = true;
    directory_ = readOle2Directory(look.source);
    if (!directory_) return;
    for (const std::string& name : directory_->rootNames) {
      look.index.namesOf(ContainerFamily::ole2, name,
                         [&](std::uint32_t found) { look.finds.noteName(found); });
    }
  }

  bool userTypeBegins(const std::string& wanted, const ContainerLook& look) {
    if (!userTypeRead_) {
      userTypeRead_ = true;
      userType_ = readOle2UserType(look.source, *directory_);
    }
    return userType_ && (userType_->userType.starts_with(wanted) ||
                         userType_->clipboardFormat.starts_with(wanted));
  }

  // The start of the root's stream of that name, read at most once per file; null once
  // kMaxStreamsRead streams have been read.
  const std::optional<std::string>* streamContent(const std::string& name,
                                                  const ContainerLook& look) {
    for (const auto& [heldName, content] : streams_) {
      if (platform::equalsIgnoringAsciiCase(heldName, name)) return &content;
    }
    if (streams_.size() == kMaxStreamsRead) return nullptr;
    return &streams_
                .emplace_back(name,
                              readOle2Stream(look.source, *directory_, name, kMaxMemberContent))
                .second;
  }

  bool read_ = false;
  std::optional<Ole2Directory> directory_;
  bool userTypeRead_ = false;
  std::optional<Ole2UserType> userType_;
  std::vector<std::pair<std::string, std::optional<std::string>>> streams_;
};

}  // namespace

std::unique_ptr<ContainerReader> makeOle2Container() {
  return std::make_unique<Ole2Container>();
}

}  // namespace zeph
