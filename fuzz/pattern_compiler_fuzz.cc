// Whole pattern files: the input up to its first NUL byte is main.pat, the rest is inc.pat (which
// main.pat may include). No crash, and a compile without errors leaves a consistent catalogue.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patterns/pattern_compiler.h"
#include "support/catalogue_invariants.h"
#include "support/temp_dir.h"

namespace {

// One directory per fuzzing process, removed when the process ends normally.
const zeph::testing::TempDir& workDirectory() {
  static const zeph::testing::TempDir directory;
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  workDirectory().write("main.pat", input.substr(0, split));
  workDirectory().write("inc.pat", split == std::string_view::npos ? "" : input.substr(split + 1));

  zeph::FormatCatalogue database;
  zeph::PatternCompiler compiler(database, workDirectory().path() + "/");
  compiler.compileFile("main.pat");
  if (compiler.errorCount() != 0) return 0;
  std::string fault = zeph::findCompiledInvariantViolation(database);
  if (!fault.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
