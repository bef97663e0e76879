#pragma once

#include "identify/text_lines.h"

namespace zeph {

// A reStructuredText document: it opens (past blank lines, comments, targets and directives) with
// a section title adorned below, or above and below, by one punctuation character repeated at
// least as long as the title, and an explicit markup line ("..  name::" directive or ".. _name:"
// target) begins one of its lines. A Markdown heading may be underlined alike, but Markdown has no
// explicit markup.
bool opensAsRestructuredText(const TextLines& lines);

}  // namespace zeph
