/*
 * Builds the record for one file by pairing the library's description of its result with its path.
 */
#include "console/result_record.h"

namespace zeph {

ResultRecord makeResultRecord(std::string_view path, const IdentifyResult& result,
                              const FormatCatalogue& catalogue) {
  return {describeResult(result, catalogue), path};
}

}  // namespace zeph
