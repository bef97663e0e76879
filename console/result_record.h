#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/scan_report.h"
#include "formats/format_catalogue.h"

namespace zeph {

// One file's result as the record outputs carry it. The views point into the scanned file and
// the catalogue, which must outlive the record.
struct ResultRecord {
  std::string_view path;
  // "identified", "doubtful", "unknown" or "cannot open".
  std::string_view result;
  // Absent when no format was found; the extension also when the format has none.
  std::optional<std::string_view> format;
  std::optional<std::string_view> extension;
  // Empty for group 0 and when no format was found.
  std::string_view group;
  // Exactly what the text mode writes after the delimiter.
  std::string text;
  // For a doubtful pattern-file match, the optional patterns its bytes lack.
  std::vector<MissingPattern> missing;
  // See mimeTypeOf: absent only for a file that cannot be opened.
  std::optional<std::string_view> mime;
  // A text's charset ("utf-8"), empty when unknown or not a text.
  std::string_view charset;
};

ResultRecord makeResultRecord(const ScannedFile& file, const FormatCatalogue& catalogue);

}  // namespace zeph
