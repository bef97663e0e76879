// Whole pattern files: the input up to its first NUL byte is main.pat, the rest is inc.pat (which
// main.pat may include). No crash, and a compile without errors leaves a consistent database.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "formats/database_invariants.h"
#include "patterns/pattern_compiler.h"

namespace {

namespace fs = std::filesystem;

// One directory per fuzzing process, removed when the process ends normally.
struct WorkDirectory {
  WorkDirectory() {
    std::random_device random;
    path = fs::temp_directory_path() / ("zeph_pattern_fuzz_" + std::to_string(random()));
    fs::create_directories(path);
  }
  ~WorkDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

const fs::path& workDirectory() {
  static const WorkDirectory directory;
  return directory.path;
}

void writeFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(workDirectory() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  writeFile("main.pat", input.substr(0, split));
  writeFile("inc.pat", split == std::string_view::npos ? "" : input.substr(split + 1));

  zeph::FormatDatabase database;
  database.directory = workDirectory().string() + "/";
  zeph::compilePatternFile(database, "main.pat");
  if (!database.includeStack.empty()) {
    std::fprintf(stderr, "include stack not empty after the compile\n");
    std::abort();
  }
  if (database.errorCount != 0) return 0;
  std::string fault = zeph::findCompiledInvariantViolation(database);
  if (!fault.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
