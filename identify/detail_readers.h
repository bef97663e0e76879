#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "identify/byte_source.h"
#include "identify/detail_field.h"

namespace zeph {

// The bytes a detail reader in code looks at: the file's head (as far as the reader asked for it
// and the head buffer reaches), its tail (empty unless the reader asked for it) and its size. A
// reader that needs a structure from elsewhere in the file reads it from `source`, bounded.
struct DetailBytes {
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
  std::uint64_t fileSize = 0;
  ByteSource* source = nullptr;
  // Set by a reader whose structure went on past the head it was given: it is given the head
  // again, read on as far as its row wants, so that most files cost no read beyond the first.
  bool* ranOut = nullptr;

  // Tells that the structure went on past the head, when the file goes on too.
  void noteRanOut() const {
    if (ranOut != nullptr && head.size() < fileSize) *ranOut = true;
  }
};

// Reads one family's detail into `out`; every read is bounded by the spans and a field whose
// bytes are not all there is left out.
using DetailReaderFunction = void (*)(const DetailBytes& bytes, Detail& out);

// A reader in code, by the word a "detail = word" line names it with: the head bytes it wants
// at most and whether it needs the tail.
struct DetailReaderRow {
  std::string_view word;
  std::size_t headWanted = 0;
  bool wantsTail = false;
  DetailReaderFunction read = nullptr;
};

// The readers, one row per word of kDetailReaderWords.
std::span<const DetailReaderRow> detailReaders();
const DetailReaderRow* findDetailReader(std::string_view word);

// Appends ("key", value) unless `out` has the key already.
void addDetail(Detail& out, std::string_view key, std::string value);
void addDetailNumber(Detail& out, std::string_view key, std::uint64_t value);

// The readers, each in its family's file.
void readJpegDetail(const DetailBytes& bytes, Detail& out);
void readPngDetail(const DetailBytes& bytes, Detail& out);
void readGifDetail(const DetailBytes& bytes, Detail& out);
void readWebpDetail(const DetailBytes& bytes, Detail& out);
void readBmpDetail(const DetailBytes& bytes, Detail& out);
void readPcxDetail(const DetailBytes& bytes, Detail& out);
void readIcoDetail(const DetailBytes& bytes, Detail& out);
void readNetpbmDetail(const DetailBytes& bytes, Detail& out);
void readTiffDetail(const DetailBytes& bytes, Detail& out);
void readJpeg2000Detail(const DetailBytes& bytes, Detail& out);
void readHeifDetail(const DetailBytes& bytes, Detail& out);
void readPdfDetail(const DetailBytes& bytes, Detail& out);
void readZipDetail(const DetailBytes& bytes, Detail& out);
void readGzipDetail(const DetailBytes& bytes, Detail& out);
void readSfntDetail(const DetailBytes& bytes, Detail& out);
void readMp3Detail(const DetailBytes& bytes, Detail& out);
void readEbmlDetail(const DetailBytes& bytes, Detail& out);
void readWaveDetail(const DetailBytes& bytes, Detail& out);
void readAiffDetail(const DetailBytes& bytes, Detail& out);

}  // namespace zeph
