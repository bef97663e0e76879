// The XML family's container reader: the root element's name, namespace and attributes.
#include <algorithm>
#include <optional>

#include "identify/container_reader.h"
#include "identify/xml_root_reader.h"

namespace zeph {

namespace {

class XmlContainer final : public ContainerReader {
 public:
  // Drops the cached root so the next decide parses the current source once.
  void start() override {
    read_ = false;
    root_.reset();
  }

  // An xmlRoot requirement matches the local name, and the namespace only when its bytes are
  // non-empty. Any other requirement matches a kept attribute whose local name and value are both
  // exactly equal to it; for example, name version with bytes 1.1 matches version="1.1".
  bool decide(std::uint32_t entry, const ContainerLook& look) override {
    if (!read_) {
      read_ = true;
      root_ = readXmlRoot(look.source);
    }
    if (!root_) return false;
    const ContainerRequirement& requirement = look.index.requirement(entry);
    if (requirement.kind == RequirementKind::xmlRoot) {
      return root_->name == requirement.name &&
             (requirement.bytes.empty() || root_->space == requirement.bytes);
    }
    return std::any_of(
        root_->attributes.begin(), root_->attributes.end(), [&](const auto& attribute) {
          return attribute.first == requirement.name && attribute.second == requirement.bytes;
        });
  }

 private:
  bool read_ = false;
  std::optional<XmlRoot> root_;
};

}  // namespace

std::unique_ptr<ContainerReader> makeXmlContainer() {
  return std::make_unique<XmlContainer>();
}

}  // namespace zeph
