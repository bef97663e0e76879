// The OLE2 family's container reader: the names of the streams and storages the root storage
// holds itself, and the root entry's class. What an embedded object's storage holds never
// decides the file's kind: a workbook with a Word document inside is a workbook.
#include <algorithm>
#include <optional>

#include "identify/container_reader.h"
#include "identify/ole2_reader.h"

namespace zeph {

namespace {

class Ole2Container final : public ContainerReader {
 public:
  void start() override {
    read_ = false;
    directory_.reset();
  }

  bool decide(std::uint32_t entry, const ContainerLook& look) override {
    if (!read_) readDirectory(look);
    if (!directory_) return false;
    const ContainerRequirement& requirement = look.index.requirement(entry);
    if (requirement.kind == RequirementKind::ole2Class) {
      return std::equal(directory_->rootClass.begin(), directory_->rootClass.end(),
                        requirement.bytes.begin(), requirement.bytes.end(),
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    }
    return look.finds.named(look.index.nameOf(entry));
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

  bool read_ = false;
  std::optional<Ole2Directory> directory_;
};

}  // namespace

std::unique_ptr<ContainerReader> makeOle2Container() {
  return std::make_unique<Ole2Container>();
}

}  // namespace zeph
