/*
 * Builds the table of container families and their requirement kinds, and looks a kind up by its
 * stored number, by its key, or for its family. The per-family arrays of RequirementKindRow feed
 * kFamilies. Two compile-time passes over kFamilies spread each row's address and its family into
 * arrays indexed by kind number. A lookup by number is then one bounds check and one index, while
 * a lookup by key scans every row. familyOf over a whole list is what lets requirementsViolation
 * insist on a single family.
 */
#include "formats/container_family.h"

#include <array>

#include "formats/requirement_values.h"
#include "platform/text.h"

namespace zeph {

namespace {

// One row per kind, each under its family; a kind's number is what datafiles store, so a number
// once given is never given again.
constexpr RequirementKindRow kZipKinds[] = {
    {RequirementKind::zipMember, "zip_member", NameRule::member, true, parseZipMember,
     memberViolation, "\"mimetype\" 0:\"application/epub+zip\""},
};

// Three kinds share the OLE2 family; their order inside the array does not matter to the lookups,
// which go by kind number or by key.
constexpr RequirementKindRow kOle2Kinds[] = {
    {RequirementKind::ole2Entry, "ole2_entry", NameRule::entry, true, parseOle2Entry,
     memberViolation, "\"CONTENTS\" 0:\"CHNKWKS \""},
    {RequirementKind::ole2Class, "ole2_class", NameRule::none, false, parseOle2Class,
     classIdViolation, "000C1084-0000-0000-C000-000000000046"},
    {RequirementKind::ole2UserType, "ole2_user_type", NameRule::none, false, parseOle2UserType,
     userTypeViolation, "\"StarImpress\""},
};

constexpr RequirementKindRow kXmlKinds[] = {
    {RequirementKind::xmlRoot, "xml_root", NameRule::none, false, parseXmlRoot, namedViolation,
     "svg \"http://www.w3.org/2000/svg\""},
    {RequirementKind::xmlAttribute, "xml_attribute", NameRule::none, false, parseXmlAttribute,
     namedViolation, "mimetype \"application/vnd.oasis.opendocument.text\""},
};

constexpr RequirementKindRow kTiffKinds[] = {
    {RequirementKind::tiffTag, "tiff_tag", NameRule::none, false, parseTiffTag, tiffTagViolation,
     "271 \"NIKON\""},
};

constexpr ContainerFamilyRow kFamilies[] = {
    {ContainerFamily::zip, "ZIP", kZipKinds},
    {ContainerFamily::ole2, "OLE2", kOle2Kinds},
    {ContainerFamily::xml, "XML", kXmlKinds},
    {ContainerFamily::tiff, "TIFF", kTiffKinds},
};
// kContainerFamilyCount counts none as well, so there is one row for each other family; adding a
// family takes a row here and a larger count.
static_assert(std::size(kFamilies) + 1 == kContainerFamilyCount);

// The highest kind number any row gives, so that a kind is found by its number in one step.
constexpr std::size_t kKindSlots = 8;

// Slot i holds the row of kind i. Slot 0 stays null because no kind is numbered 0, so
// requirementKindRow of 0 gives null. For example ole2Class (3) lands at &kOle2Kinds[1]. Every
// kind number must stay below kKindSlots.
constexpr std::array<const RequirementKindRow*, kKindSlots> kindSlots() {
  std::array<const RequirementKindRow*, kKindSlots> slots{};
  for (const ContainerFamilyRow& family : kFamilies) {
    for (const RequirementKindRow& kind : family.kinds) {
      slots[static_cast<std::size_t>(kind.kind)] = &kind;
    }
  }
  return slots;
}

// Same walk as kindSlots, for families. Slots that no kind fills keep the value-initialised none.
constexpr std::array<ContainerFamily, kKindSlots> kindFamilies() {
  std::array<ContainerFamily, kKindSlots> families{};
  for (const ContainerFamilyRow& family : kFamilies) {
    for (const RequirementKindRow& kind : family.kinds) {
      families[static_cast<std::size_t>(kind.kind)] = family.family;
    }
  }
  return families;
}

// Row index i must carry family i + 1 (zip at 0), so the span from containerFamilies follows the
// enum with none left out.
constexpr bool rowsInFamilyOrder() {
  for (std::size_t at = 0; at < std::size(kFamilies); ++at) {
    if (static_cast<std::size_t>(kFamilies[at].family) != at + 1) return false;
  }
  return true;
}
static_assert(rowsInFamilyOrder(), "a family's row sits at its number");

constexpr std::array<const RequirementKindRow*, kKindSlots> kSlots = kindSlots();
constexpr std::array<ContainerFamily, kKindSlots> kKindFamilies = kindFamilies();

}  // namespace

std::span<const ContainerFamilyRow> containerFamilies() {
  return kFamilies;
}

const RequirementKindRow* requirementKindRow(RequirementKind kind) {
  auto slot = static_cast<std::size_t>(kind);
  return slot < kKindSlots ? kSlots[slot] : nullptr;
}

// Linear scan over every row with ASCII case ignored: "ZIP_MEMBER" finds the zip_member row.
const RequirementKindRow* requirementKindRow(std::string_view key) {
  for (const ContainerFamilyRow& family : kFamilies) {
    for (const RequirementKindRow& kind : family.kinds) {
      if (platform::equalsIgnoringAsciiCase(key, kind.key)) return &kind;
    }
  }
  return nullptr;
}

// A number at or past kKindSlots, or one whose slot no row filled, gives none.
ContainerFamily familyOf(RequirementKind kind) {
  auto slot = static_cast<std::size_t>(kind);
  return slot < kKindSlots ? kKindFamilies[slot] : ContainerFamily::none;
}

// The first requirement's family is the reference. Any requirement that disagrees, or that has no
// known kind, gives none. So {zipMember, zipMember} gives zip, and {zipMember, ole2Class} gives
// none.
ContainerFamily familyOf(const ContainerRequirements& requirements) {
  if (requirements.empty()) return ContainerFamily::none;
  ContainerFamily family = familyOf(requirements.front().kind);
  for (const ContainerRequirement& requirement : requirements) {
    if (familyOf(requirement.kind) != family) return ContainerFamily::none;
  }
  return family;
}

// Goes through the number lookup, so an unknown kind gives the empty view rather than a null
// dereference.
std::string_view requirementKey(RequirementKind kind) {
  const RequirementKindRow* row = requirementKindRow(kind);
  return row != nullptr ? row->key : std::string_view{};
}

}  // namespace zeph
