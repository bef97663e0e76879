#include "console/scan_report.h"

#include <system_error>

namespace zeph {

std::string_view shownDirectory(const std::string& prefix) {
  return prefix.empty() ? std::string_view(".") : std::string_view(prefix);
}

void tellUnreadable(std::ostream& errors, const std::string& directory, int error) {
  errors << "zeph: " << shownDirectory(directory) << ": " << std::system_category().message(error)
         << std::endl;
}

}  // namespace zeph
