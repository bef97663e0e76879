#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zeph {

// The features the text-kind model scores a text by, sorted and each once, into `out` (emptied
// first). The training script (scripts/train-text-kinds) makes the same ones from the same bytes:
// a feature is the CRC-32 of a token, a one-letter tag and its bytes.
//   W  each run of [A-Za-z0-9_] that does not start with a digit, cut to 24 bytes;
//   P  each punctuation byte (0x21-0x7E but letters, digits and '_') and what follows it: the
//      next byte when punctuation, ' ' for a blank (space, tab, CR, FF, VT), '\n' for a newline
//      or the end, 'a' for a word byte, '?' for anything else;
//   L  each line: its indent ('t' tab, 's' space, '-' none), then its first and last bytes that
//      are not blank, each itself when punctuation, 'a' for a word byte, '?' for anything else
//      ("ee" for a blank line); a last line without a newline counts when not empty;
//   F  a line's first word after its blanks, when the line starts with a letter or '_', cut to
//      24 bytes.
void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out);

// The same features as they come, once per token (so repeated and unsorted), appended to `out`:
// for a reader that looks each one up anyway.
void appendTextTokenFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out);

}  // namespace zeph
