#pragma once

#include <ostream>

namespace zeph {

// The usage text of the masks form ("/?", "/h", and a run with nothing to scan), each line ended
// and flushed.
void writeUsage(std::ostream& out);

// The help of both forms, with examples ("--help", "-h").
void writeHelp(std::ostream& out);

}  // namespace zeph
