// Drives zeph_identify_buffer through the C interface with the shipped pattern files, and reads
// every field of each result: the fields must agree with each other whatever the bytes. The same
// bytes read through zeph_identify_reader, a few at a time, must give the same result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zeph/zeph.h"

namespace {

zeph_workspace* sharedWorkspace() {
  static zeph_workspace* workspace = [] {
    zeph_options* options = nullptr;
    if (zeph_options_new(&options) != ZEPH_OK) std::abort();
    // The build's copy of the shipped set.
    zeph_options_set_pattern_directory(options, ZEPH_PATTERN_DIR "/");
    zeph_options_set_cache_directory(options, "");
    zeph_identifier* identifier = nullptr;
    if (zeph_identifier_new(options, &identifier) != ZEPH_OK) std::abort();
    zeph_options_free(options);
    zeph_workspace* made = nullptr;
    if (zeph_workspace_new(identifier, &made) != ZEPH_OK) std::abort();
    // The workspace keeps what it needs of the identifier.
    zeph_identifier_free(identifier);
    return made;
  }();
  return workspace;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// The fuzz input as a caller's file that hands out at most `mostPerCall` bytes per read.
struct ChoppedBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t mostPerCall;

  static std::int64_t read(void* context, std::uint64_t position, void* buffer, size_t size) {
    const auto& bytes = *static_cast<const ChoppedBytes*>(context);
    if (position >= bytes.size) return 0;
    std::size_t count = bytes.size - static_cast<std::size_t>(position);
    if (count > size) count = size;
    if (count > bytes.mostPerCall) count = bytes.mostPerCall;
    std::memcpy(buffer, bytes.data + position, count);
    return static_cast<std::int64_t>(count);
  }
};

void checkReaderAgrees(const std::uint8_t* data, std::size_t size, const std::string& text) {
  ChoppedBytes bytes{data, size, size % 61 + 1};
  const zeph_result* result = nullptr;
  check(zeph_identify_reader(sharedWorkspace(), size, ChoppedBytes::read, &bytes, &result) ==
        ZEPH_OK);
  check(text == zeph_result_text(result));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zeph_result* result = nullptr;
  check(zeph_identify_buffer(sharedWorkspace(), data, size, &result) == ZEPH_OK);
  zeph_kind kind = zeph_result_kind(result);
  const char* text = zeph_result_text(result);
  const char* format = zeph_result_format(result);
  check(text != nullptr && zeph_result_group(result) != nullptr);
  // Bytes in memory can always be read.
  check(kind != ZEPH_CANNOT_OPEN);
  // A named format for every match; bytes only found not to be text are "unknown" and still
  // carry that classification ("Binary file").
  check(format != nullptr || (kind != ZEPH_IDENTIFIED && kind != ZEPH_DOUBTFUL));
  check(format == nullptr || std::strncmp(text, format, std::strlen(format)) == 0);
  check(zeph_result_extension(result) == nullptr || format != nullptr);
  std::size_t missing = zeph_result_missing_count(result);
  check(missing == 0 || kind == ZEPH_DOUBTFUL);
  for (std::size_t index = 0; index < missing; ++index) {
    zeph_missing_pattern pattern{};
    pattern.struct_size = sizeof pattern;
    check(zeph_result_missing(result, index, &pattern) == ZEPH_OK && pattern.size > 0);
  }
  checkReaderAgrees(data, size, text);
  return 0;
}
