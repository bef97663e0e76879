// The TIFF family's container reader: the tags of the first image directory.
#include <algorithm>
#include <optional>
#include <vector>

#include "identify/container_reader.h"
#include "identify/tiff_reader.h"

namespace zeph {

namespace {

class TiffContainer final : public ContainerReader {
 public:
  // Forgets the last file's tags, so the first decide after it reads the current source again.
  void start() override {
    read_ = false;
    tags_.reset();
  }

  // Tags are read once per start, on the first entry asked about, and a failed read is kept too,
  // so a non-TIFF source fails every entry without rereading. Only ASCII tags carry text, so empty
  // requirement bytes match any tag with that number.
  bool decide(std::uint32_t entry, const ContainerLook& look) override {
    if (!read_) {
      read_ = true;
      tags_ = readTiffTags(look.source);
    }
    if (!tags_) return false;
    const ContainerRequirement& requirement = look.index.requirement(entry);
    return std::any_of(tags_->begin(), tags_->end(), [&](const TiffTag& tag) {
      return tag.number == requirement.first && tag.text.starts_with(requirement.bytes);
    });
  }

 private:
  bool read_ = false;
  std::optional<std::vector<TiffTag>> tags_;
};

}  // namespace

std::unique_ptr<ContainerReader> makeTiffContainer() {
  return std::make_unique<TiffContainer>();
}

}  // namespace zeph
