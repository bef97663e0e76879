// Whole pattern files: the input's parts between NUL bytes are main.pat, inc.pat, inc2.pat,
// inc3.pat and so on (up to kMaxFiles), so includes can nest as deep as the compiler allows and
// beyond. No crash, and a compile without errors leaves a consistent catalogue.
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

// Enough files for a chain one level deeper than the compiler's limit.
constexpr std::size_t kMaxFiles = 80;

std::string partName(std::size_t index) {
  if (index == 0) return "main.pat";
  if (index == 1) return "inc.pat";
  return "inc" + std::to_string(index) + ".pat";
}

// Writes the parts. Every file past the input's parts is empty, so each run sees only its own
// input: all exist empty from the start, and only those the previous input filled are emptied.
void writeParts(std::string_view input) {
  static std::size_t filesFilled = [] {
    for (std::size_t index = 0; index < kMaxFiles; ++index) {
      workDirectory().write(partName(index), "");
    }
    return std::size_t{0};
  }();
  std::size_t count = 0;
  for (std::size_t start = 0; count < kMaxFiles;) {
    std::size_t split = count + 1 == kMaxFiles ? std::string_view::npos : input.find('\0', start);
    workDirectory().write(partName(count++), input.substr(start, split - start));
    if (split == std::string_view::npos) break;
    start = split + 1;
  }
  for (std::size_t stale = count; stale < filesFilled; ++stale) {
    workDirectory().write(partName(stale), "");
  }
  filesFilled = count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  writeParts(input);

  zeph::FormatCatalogue catalogue;
  zeph::PatternCompiler compiler(catalogue, workDirectory().path() + "/");
  compiler.compileFile("main.pat");
  if (compiler.errorCount() != 0) return 0;
  std::string fault = zeph::findCompiledInvariantViolation(catalogue);
  if (!fault.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
