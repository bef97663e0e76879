#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zeph::testing {

// A fresh directory under the system's temporary directory, removed with everything in it when the
// object goes away (permissions a test took away are given back first).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Full path of `relative` inside the directory.
  std::string pathOf(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }
  // Writes the bytes to `relative` (creating its directories) and returns the full path.
  std::string write(std::string_view relative, std::span<const std::uint8_t> bytes) const;
  std::string write(std::string_view relative, std::string_view text) const;
  std::string makeDirectory(std::string_view relative) const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);

}  // namespace zeph::testing
