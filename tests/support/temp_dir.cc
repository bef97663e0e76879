/*
 * Gives each test a private directory under the system temporary directory and removes it on
 * destruction. Helpers write files and make directories inside it by relative path.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zeph::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zeph-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place. Tests cannot run without the directory, so failure
  // aborts.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Each directory entry is visited before the iterator descends into it, so owner rwx is restored
  // in time for the descent and for remove_all. Symlinks are skipped so that no target elsewhere
  // changes. Errors are ignored.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view relative, std::span<const std::uint8_t> bytes) const {
  std::string full = pathOf(relative);
  std::error_code ignored;
  // Parent directories are made as needed and an existing file is truncated. Failures are ignored.
  fs::create_directories(fs::path(full).parent_path(), ignored);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::string TempDir::write(std::string_view relative, std::string_view text) const {
  return write(relative, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string TempDir::makeDirectory(std::string_view relative) const {
  std::string full = pathOf(relative);
  // Throws filesystem_error on failure, unlike write.
  fs::create_directories(full);
  return full;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace zeph::testing
