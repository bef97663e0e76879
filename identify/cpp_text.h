#pragma once

#include <optional>
#include <string_view>

#include "identify/text_lines.h"

namespace zeph {

// C++ by a line only C++ writes, at the start of a line as code has it (a README indents its
// samples): an include of a standard C++ header, which has no ".h" ("#include <vector>"), a
// namespace opened, a template or a using-directive. A file whose first directive is an include
// guard or "#pragma once" is a header ("c-header"); one without that includes a header by a
// quoted name is a source file ("cpp"); any other is left to the model, as a header fragment
// may have neither. A text with a Markdown fence shows code rather than being it, and gets
// neither.
std::optional<std::string_view> cppTextKind(const TextLines& lines);

}  // namespace zeph
