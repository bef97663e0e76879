#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "formats/format_property.h"
#include "formats/format_record.h"

namespace zeph {

// The text kind a format stands for ("kind = python"): the label by which the text-kind stage
// and a guesser name a text's language or data or markup format. Optional: a program that does
// not know it still matches the format by its patterns, and one that does not know a label leaves
// the format out of the stage.
inline constexpr PropertyTag kTextKindProperty = 0x0005;

// The labels a "kind" line may name. A guesser answers with one of these but the last.
inline constexpr std::array<std::string_view, 37> kTextKindLabels{
    "python", "c",    "cpp",   "c-header", "java",     "csharp",   "javascript", "typescript",
    "go",     "rust", "ruby",  "perl",     "php",      "lua",      "shell",      "powershell",
    "batch",  "sql",  "html",  "css",      "markdown", "rst",      "yaml",       "toml",
    "ini",    "json", "jsonl", "csv",      "tsv",      "makefile", "cmake",      "dockerfile",
    "asm",    "tex",  "troff", "diff",     "text",
};

// The word of a format that is a text of some kind without being one kind: a script whose
// interpreter the first line names, a text after a byte-order mark. The stage may name its kind;
// when it names none, the format stands.
inline constexpr std::string_view kAnyTextKind = "text";

// The label as the table spells it, or nothing when it is not one (compared without case).
std::optional<std::string_view> knownTextKind(std::string_view word);

// The label of a format's "kind" line, if it has one.
std::optional<std::string_view> textKindOf(const FormatRecord& format);

// Whether the format is a text kind and nothing else: no patterns, a kind other than the any-text
// word. Only the text-kind stage names such a format; no list tries it.
bool isTextKindOnly(const FormatRecord& format);

}  // namespace zeph
