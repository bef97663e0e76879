#include "console/result_record.h"

namespace zeph {

ResultRecord makeResultRecord(const ScannedFile& file, const FormatCatalogue& catalogue) {
  return {describeResult(file.result, catalogue), file.path};
}

}  // namespace zeph
