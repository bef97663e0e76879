/*
 * Saves the current directory and switches to another one; the destructor switches back and
 * ignores any failure.
 */
#include "support/current_directory_guard.h"

#include <system_error>

namespace zeph::testing {

CurrentDirectoryGuard::CurrentDirectoryGuard(const std::filesystem::path& directory)
    : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
  std::error_code ignored;
  std::filesystem::current_path(saved_, ignored);
}

}  // namespace zeph::testing
