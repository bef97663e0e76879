// Every detail reader in code over any bytes, given as the head, the tail and the whole file at
// once: no crash, no read outside the spans, and only fields whose keys and values any output
// can show.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "identify/byte_source.h"
#include "identify/detail_readers.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

bool printable(const std::string& text) {
  for (char c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return !text.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  zeph::MemoryByteSource source(bytes);
  // The tail is the file's last bytes, at most a page of them, as a catalogue's tail buffer.
  std::span<const std::uint8_t> tail = bytes.last(std::min<std::size_t>(size, 4096));
  for (const zeph::DetailReaderRow& reader : zeph::detailReaders()) {
    zeph::DetailBytes view{bytes.first(std::min(size, reader.headWanted)), tail, size, &source};
    zeph::Detail detail;
    reader.read(view, detail);
    for (const zeph::DetailField& field : detail) {
      require(printable(field.key) && printable(field.value), "a field any output can show");
      for (const zeph::DetailField& other : detail) {
        require(&other == &field || other.key != field.key, "each key once");
      }
    }
  }
  return 0;
}
