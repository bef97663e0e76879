#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/doubtful_match.h"
#include "identify/identify_result.h"

namespace zeph {

// What one identification means to whoever reads it, computed in one place for every output: the
// program's text, JSON and CSV forms and the library's callers all take their fields from here.

// The result text of a line: the reason there is no format, or the format's name, its
// extension in parentheses and " (?)" for a doubtful match.
std::string resultText(const IdentifyResult& result);
// The same, added to the end of `text`.
void appendResultText(std::string& text, const IdentifyResult& result);

// Whether the result names a record: an identified or doubtful format.
bool namesRecord(const IdentifyResult& result);

// Bytes whose format is unknown, or one declared without a MIME type, are just bytes.
inline constexpr std::string_view kUnknownMimeType = "application/octet-stream";

// The MIME type of a result: the format's, or kUnknownMimeType when there is no format or it
// declares none. Nothing for a file that cannot be opened.
std::optional<std::string_view> mimeTypeOf(const IdentifyResult& result);

// Whether the result is a doubtful match of a pattern-file format, the one kind that lists the
// optional patterns its bytes lack.
bool isDoubtfulPatternMatch(const IdentifyResult& result);

// Why a file could not be opened, in words, from the errno value a result carries (0: its bytes
// could not be read): what the program's records and messages say.
std::string failureReason(int error);

// The errno value that stands for a result's failure: its own, or EIO for bytes that could not
// be read.
int failureNumber(int error);

// The fields of one result. The views point into the catalogue, which must outlive them.
struct ResultFields {
  // "identified", "doubtful", "unknown" or "cannot open".
  std::string_view result;
  // Absent when no format was found; the extension also when the format has none.
  std::optional<std::string_view> format;
  std::optional<std::string_view> extension;
  // Empty for group 0 and when no format was found.
  std::string_view group;
  // Exactly what the text output writes after the delimiter.
  std::string text;
  // For a doubtful pattern-file match, the optional patterns its bytes lack (see
  // isDoubtfulPatternMatch); empty otherwise.
  std::vector<MissingPattern> missing;
  // See mimeTypeOf: absent only for a file that cannot be opened.
  std::optional<std::string_view> mime;
  // A text's charset ("utf-8"), empty when unknown or not a text.
  std::string_view charset;
  // A text's line ends ("lf", "crlf", "cr", "mixed" or "none"), empty when not a text.
  std::string_view newline;
  // The name of the format the file's first bytes also hold, beside the identified one (see
  // IdentifyResult::also); absent for nearly every file.
  std::optional<std::string_view> also;
  // For a file that cannot be opened, why (see failureReason) and its errno value (see
  // failureNumber); absent and 0 otherwise.
  std::optional<std::string> error;
  int errorNumber = 0;
  // The facts the format's bytes state, when they were asked for (IdentifyResult::detail); a view
  // of the result's own, which must outlive it.
  std::span<const DetailField> detail;
};

ResultFields describeResult(const IdentifyResult& result, const FormatCatalogue& catalogue);

}  // namespace zeph
