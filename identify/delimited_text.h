#pragma once

#include <cstdint>
#include <span>

namespace zeph {

// The delimiter of a table of delimited fields, or none.
enum class TableDelimiter : std::uint8_t { none, comma, semicolon, tab };

// Finds the delimiter that makes `text` a table: every record (a line, or more with a quoted line
// end in a field) holds the same number of fields, at least two; quoting follows the usual rule
// (a quoted field is quoted whole, a quote inside it is doubled); the first record has no empty
// field and no field of more than a few words (it names columns or holds data, where a line of
// prose split at its commas holds clauses); and there are enough records that prose with a comma
// or two per line is not taken for one. `whole` says whether `text` is the whole file: when it is
// not, the record cut off at the end is left out.
TableDelimiter tableDelimiter(std::span<const std::uint8_t> text, bool whole);

}  // namespace zeph
