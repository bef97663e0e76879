#pragma once

#include "formats/container_requirement.h"
#include "identify/byte_source.h"

namespace zeph::testing {

// Whether the file's container meets every requirement, told the plain way: each requirement
// reads its family's container anew and compares member by member, name by name, with no index.
// What the container stage must agree with.
bool holdsByReference(ByteSource& source, const ContainerRequirements& requirements);

}  // namespace zeph::testing
