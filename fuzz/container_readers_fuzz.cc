// Feeds each input to every container reader and to the container stage with requirements of
// every kind: hostile central directories and local headers, FAT chains that loop, endless or
// deep XML prologs, IFDs that claim more entries than the file holds. Readers must stay within
// their stated bounds: each read is checked against the largest one a reader may make.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "identify/byte_source.h"
#include "identify/container_stage.h"
#include "identify/ole2_reader.h"
#include "identify/tiff_reader.h"
#include "identify/xml_root_reader.h"
#include "identify/zip_reader.h"

namespace zeph {
namespace {

// The largest single read any reader may make: the far end-record search of a ZIP.
constexpr std::size_t kLargestRead = kZipEndSearchReach;
// Reads one file may cost: every family read once plus the member contents a stage keeps.
constexpr std::size_t kMostReads = 4 * kMaxDirectorySectors + 2 * kMaxLocalHeaders + kMaxTiffTags;

class BoundedSource final : public ByteSource {
 public:
  explicit BoundedSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
  std::uint64_t size() const override { return inner_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    if (buffer.size() > kLargestRead || ++reads_ > kMostReads) std::abort();
    return inner_.readAt(position, buffer);
  }

 private:
  MemoryByteSource inner_;
  std::size_t reads_ = 0;
};

ContainerRequirements everyKind() {
  return {
      {RequirementKind::zipMember, 0, 0, "mimetype", "application/epub+zip"},
      {RequirementKind::zipMember, 0, 8000, "[Content_Types].xml", "main+xml"},
      {RequirementKind::zipMember, 0, 0, "word/", ""},
  };
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  std::span<const std::uint8_t> bytes(data, size);
  {
    BoundedSource source(bytes);
    if (auto members = readZipMembers(source)) {
      if (members->size() > kMaxZipMembers) std::abort();
      for (std::size_t index = 0; index < members->size() && index < 4; ++index) {
        auto content = readZipContent(source, (*members)[index], kMaxMemberContent);
        if (content && content->size() > kMaxMemberContent) std::abort();
      }
    }
  }
  {
    BoundedSource source(bytes);
    if (auto directory = readOle2Directory(source)) {
      if (directory->names.size() > kMaxDirectorySectors * (4096 / 128)) std::abort();
    }
  }
  {
    BoundedSource source(bytes);
    if (auto root = readXmlRoot(source)) {
      if (root->attributes.size() > kMaxXmlAttributes) std::abort();
    }
  }
  {
    BoundedSource source(bytes);
    if (auto tags = readTiffTags(source)) {
      if (tags->size() > kMaxTiffTags) std::abort();
    }
  }
  BoundedSource source(bytes);
  ContainerStage stage(source);
  stage.holds(everyKind());
  stage.holds({{RequirementKind::ole2Entry, 0, 0, "WordDocument", ""},
               {RequirementKind::ole2Class, 0, 0, "", std::string(16, '\0')}});
  stage.holds({{RequirementKind::xmlRoot, 0, 0, "svg", ""},
               {RequirementKind::xmlAttribute, 0, 0, "mimetype", "x"}});
  stage.holds({{RequirementKind::tiffTag, 271, 0, "", "NIKON"}});
  return 0;
}
