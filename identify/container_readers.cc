// One reader per container family, by the family's number.
#include <array>

#include "identify/container_reader.h"

namespace zeph {

// Each defined beside its reader, in <family>_container.cc.
std::unique_ptr<ContainerReader> makeZipContainer();
std::unique_ptr<ContainerReader> makeOle2Container();
std::unique_ptr<ContainerReader> makeXmlContainer();
std::unique_ptr<ContainerReader> makeTiffContainer();

namespace {

// A family's number and the function that builds a fresh reader for it; a null function means the
// family has none.
struct ReaderRow {
  ContainerFamily family;
  std::unique_ptr<ContainerReader> (*make)();
};

// Indexed by family number; the none row holds no maker, so asking for that family yields null.
constexpr ReaderRow kReaders[] = {
    {ContainerFamily::none, nullptr},           {ContainerFamily::zip, makeZipContainer},
    {ContainerFamily::ole2, makeOle2Container}, {ContainerFamily::xml, makeXmlContainer},
    {ContainerFamily::tiff, makeTiffContainer},
};
static_assert(std::size(kReaders) == kContainerFamilyCount, "a reader for every family");

constexpr bool rowsInFamilyOrder() {
  for (std::size_t at = 0; at < std::size(kReaders); ++at) {
    if (static_cast<std::size_t>(kReaders[at].family) != at) return false;
  }
  return true;
}
// With the size check above, this lets makeContainerReader index the table directly by a family's
// number.
static_assert(rowsInFamilyOrder(), "a family's reader sits at its number");

}  // namespace

std::unique_ptr<ContainerReader> makeContainerReader(ContainerFamily family) {
  auto slot = static_cast<std::size_t>(family);
  // An out-of-range number or a family without a maker gives null; otherwise each call builds a
  // new reader.
  if (slot >= std::size(kReaders) || kReaders[slot].make == nullptr) return nullptr;
  return kReaders[slot].make();
}

}  // namespace zeph
