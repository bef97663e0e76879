// Every detail reader in code, and the office documents' reader, over any bytes, given as the
// head, the tail and the whole file at once: no crash, no read outside the spans, and only fields
// whose keys and values any output can show.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "formats/format_record.h"
#include "identify/byte_source.h"
#include "identify/detail_readers.h"
#include "identify/office_detail.h"
#include "platform/text.h"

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

// Valid UTF-8 without control characters: what an office document's producer may be named in.
bool showable(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    zeph::platform::TextCharacter character = zeph::platform::characterAt(text, at);
    if (!character.codePoint || zeph::platform::isControlCharacter(character)) return false;
    at += character.length;
  }
  return !text.empty();
}

void requireEachKeyOnce(const zeph::Detail& detail) {
  for (const zeph::DetailField& field : detail) {
    for (const zeph::DetailField& other : detail) {
      require(&other == &field || other.key != field.key, "each key once");
    }
  }
}

// The office documents' reader, over the bytes as a package and as a flat document.
void readOffice(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> tail,
                zeph::ByteSource& source) {
  static const zeph::FormatRecord openXml(
      "W", ".docx", 0, "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  static const zeph::FormatRecord openDocument("O", ".odt", 0,
                                               "application/vnd.oasis.opendocument.text");
  for (const zeph::FormatRecord* format : {&openXml, &openDocument}) {
    zeph::FileBytes file{bytes.first(std::min<std::size_t>(bytes.size(), 4096)), tail, bytes.size(),
                         source};
    zeph::Detail detail;
    zeph::appendOfficeDetail(*format, file, detail);
    for (const zeph::DetailField& field : detail) {
      require(printable(field.key) && showable(field.value), "an application any output can show");
    }
    requireEachKeyOnce(detail);
  }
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
    }
    requireEachKeyOnce(detail);
  }
  readOffice(bytes, tail, source);
  return 0;
}
