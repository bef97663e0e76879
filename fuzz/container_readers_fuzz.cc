// Feeds each input to every container reader and to the container stage with requirements of
// every kind, whose verdicts must be those of the plain check: hostile central directories and
// local headers, FAT chains that loop, endless or deep XML prologs, IFDs that claim more entries
// than the file holds. Readers must stay within their stated bounds: each read is checked against
// the largest one a reader may make. Compound files' streams are read through their FAT and
// mini-FAT chains, which may loop, end early or point outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "formats/container_family.h"
#include "identify/byte_source.h"
#include "identify/container_stage.h"
#include "identify/ole2_reader.h"
#include "identify/ole2_stream.h"
#include "identify/tiff_reader.h"
#include "identify/xml_root_reader.h"
#include "identify/zip_reader.h"
#include "support/reference_containers.h"

namespace zeph {
namespace {

// The largest single read any reader may make: the far end-record search of a ZIP.
constexpr std::size_t kLargestRead = kZipEndSearchReach;
// Reads of one compound file's stream: two chains walked (a short stream's mini stream and mini
// FAT), then a read of each sector reached and of its FAT entry.
constexpr std::size_t kStreamReads = 2 * kMaxStreamChain + 2 * (kMaxMemberContent / 64) + 1;
// Reads one file may cost: every family read once, plus two reads (the local header, the data)
// for each member whose content the stage looks into, at most once each, and the compound
// file's streams it reads, the CompObj stream besides.
constexpr std::size_t kMostReads = 4 * kMaxDirectorySectors + 2 * kMaxLocalHeaders + kMaxTiffTags +
                                   2 * kMaxZipMembers + (kMaxStreamsRead + 1) * kStreamReads;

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

// ZIP members named the same so that one pass over a member settles more than one of them, names
// of each kind (exact, directory, ending), and sets of two kinds of one family.
const std::vector<ContainerRequirements>& handMade() {
  static const std::vector<ContainerRequirements> sets{
      {{RequirementKind::zipMember, 0, 0, "mimetype", "application/epub+zip"},
       {RequirementKind::zipMember, 0, 8000, "[Content_Types].xml", "main+xml"},
       {RequirementKind::zipMember, 0, 0, "word/", ""}},
      {{RequirementKind::zipMember, 2, 40, "mimetype", "pp"}},
      {{RequirementKind::zipMember, 0, 8000, "*.xml", "<"}},
      {{RequirementKind::zipMember, 0, 8000, "*/", "PK"}},
      {{RequirementKind::ole2Entry, 0, 0, "WordDocument", ""},
       {RequirementKind::ole2Class, 0, 0, "", std::string(16, '\0')}},
      {{RequirementKind::ole2Entry, 0, 0, "Workbook", ""}},
      {{RequirementKind::ole2Entry, 0, kAnyOffset,
        "\x01"
        "CompObj",
        "Star"},
       {RequirementKind::ole2UserType, 0, 0, "", "Star"}},
      {{RequirementKind::ole2Entry, 2, 100, "contents", "KW"}},
      {{RequirementKind::xmlRoot, 0, 0, "svg", ""},
       {RequirementKind::xmlAttribute, 0, 0, "mimetype", "x"}},
      {{RequirementKind::tiffTag, 271, 0, "", "NIKON"}},
  };
  return sets;
}

// One set per kind of requirement, from its row's example, then the sets made by hand.
const std::vector<ContainerRequirements>& everyKind() {
  static const std::vector<ContainerRequirements> sets = [] {
    std::vector<ContainerRequirements> made;
    for (const ContainerFamilyRow& family : containerFamilies()) {
      for (const RequirementKindRow& kind : family.kinds) {
        ContainerRequirement requirement;
        requirement.kind = kind.kind;
        if (kind.parse(kind.example, requirement) != RequirementFault::none) std::abort();
        made.push_back({requirement});
      }
    }
    made.insert(made.end(), handMade().begin(), handMade().end());
    return made;
  }();
  return sets;
}

const RequirementIndex& everyKindIndex() {
  static const std::vector<const ContainerRequirements*> pointers = [] {
    std::vector<const ContainerRequirements*> sets;
    for (const ContainerRequirements& set : everyKind()) sets.push_back(&set);
    return sets;
  }();
  static const RequirementIndex index(pointers);
  return index;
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
      for (std::size_t index = 0; index < directory->rootStreams.size() && index < 4; ++index) {
        auto content = readOle2Stream(source, *directory, directory->rootStreams[index].name, 4096);
        if (content && content->size() > 4096) std::abort();
      }
      readOle2UserType(source, *directory);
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
  // The stage must agree with the plain check of each set, asked in order as formats are; what it
  // found is kept from input to input, as an identifier keeps it from file to file.
  BoundedSource source(bytes);
  static ContainerFinds finds;
  ContainerStage stage(everyKindIndex(), finds, source);
  for (std::size_t set = 0; set < everyKind().size(); ++set) {
    bool held = stage.holds(everyKindIndex().entriesOfSet(set));
    MemoryByteSource again(bytes);
    if (held != testing::holdsByReference(again, everyKind()[set])) std::abort();
  }
  return 0;
}
