#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "identify/text_lines.h"

namespace zeph {

// The sure signals of a text's kind, each a rule a reader can check. Each takes the text's bytes
// as read (a byte-order mark already skipped), or its lines found once (`TextLines`, which knows
// whether the bytes are the whole file), and gives a text-kind label, or nothing when the signal
// is absent or names a kind zeph has no label for.

// The interpreter a "#!" first line runs, directly or through env (with its options, "-S"
// among them), by its name without a version ("python3.11" is python).
std::optional<std::string_view> interpreterLineKind(std::span<const std::uint8_t> text);

// The mode an editor's mode line sets: Emacs's "-*- mode: NAME -*-" (or "-*- NAME -*-") on the
// first line, or the second behind a "#!" line; vim's "vim: ft=NAME" or "vim: set filetype=NAME:"
// in the first or last five lines.
std::optional<std::string_view> modeLineKind(const TextLines& lines);

// A page that opens, after blanks and comments, with an html, head or body element or an HTML
// doctype.
bool opensAsHtml(std::span<const std::uint8_t> text);

// A unified diff: at the start, after the header lines diff tools and version control write, a
// "--- " line, a "+++ " line and a hunk's "@@ -" line.
bool opensAsUnifiedDiff(std::span<const std::uint8_t> text);

// A Dockerfile: past comments and blank lines every instruction line begins with an instruction
// word in capitals, the first is FROM or ARG, and FROM is among them.
bool readsAsDockerfile(const TextLines& lines);

// A CMake script: its first line that is neither blank nor a comment calls
// cmake_minimum_required, as the first line of a project's CMakeLists.txt must.
bool opensAsCmake(const TextLines& lines);

// A TypeScript file: a statement only TypeScript writes begins one of its lines (an ambient
// "declare" of a variable, function, class, module..., an exported interface or type alias, a
// "/// <reference" to a declaration file), and no comment says the file is Flow's JavaScript.
bool declaresTypeScript(const TextLines& lines);

}  // namespace zeph
