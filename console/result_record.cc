#include "console/result_record.h"

namespace zeph {

ResultRecord makeResultRecord(const ScannedFile& file, const FormatCatalogue& catalogue) {
  ResultFields fields = describeResult(file.result, catalogue);
  return {file.path,
          fields.result,
          fields.format,
          fields.extension,
          fields.group,
          std::move(fields.text),
          std::move(fields.missing),
          fields.mime,
          fields.charset};
}

}  // namespace zeph
