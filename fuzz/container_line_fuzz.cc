// Parses each input as the value of every container requirement key and checks that whatever
// is accepted passes the record checks the datafile loader applies, and survives the datafile's
// encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/byte_io.h"
#include "formats/container_family.h"
#include "formats/container_requirement.h"
#include "patterns/container_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  std::string_view value(reinterpret_cast<const char*>(data), size);
  FormatRecord format("F", ".f", 0);
  for (const ContainerFamilyRow& family : containerFamilies()) {
    for (const RequirementKindRow& kind : family.kinds) {
      FormatRecord one("F", ".f", 0);
      parseRequirementLine(one, kind.key, value);
      parseRequirementLine(format, kind.key, value);
      if (!requirementsViolation(one.requirements).empty()) std::abort();
    }
  }
  if (!requirementsViolation(format.requirements).empty()) std::abort();
  ByteWriter out;
  writeRequirements(out, format.requirements);
  const std::string& bytes = out.data();
  ByteReader in({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  ContainerRequirements read;
  if (!readRequirements(in, read) || read != format.requirements) std::abort();
  return 0;
}
