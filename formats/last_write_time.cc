/*
 * Copies a path's last write time from the platform into `time`; returns false, leaving it
 * untouched, when none.
 */
#include "formats/datafile.h"
#include "platform/files.h"

namespace zeph {

bool getLastWriteTime(const std::string& path, FileTime& time) {
  auto stamp = platform::lastWriteTime(path);
  if (!stamp) return false;
  time = *stamp;
  return true;
}

}  // namespace zeph
