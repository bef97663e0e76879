#pragma once

#include <string_view>

#include "formats/format_catalogue.h"
#include "identify/identify_result.h"
#include "library/result_model.h"

namespace zeph {

// One file's result as the record outputs carry it: the library's fields, and the path the file
// was identified by. The views point into the path given and the catalogue, which must outlive
// the record.
struct ResultRecord : ResultFields {
  std::string_view path;
};

ResultRecord makeResultRecord(std::string_view path, const IdentifyResult& result,
                              const FormatCatalogue& catalogue);

}  // namespace zeph
