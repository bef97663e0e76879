#include "identify/detail_readers.h"

#include <algorithm>
#include <array>

#include "formats/detail_property.h"

namespace zeph {

namespace {

// Most readers find what they need in the first read's page; a JPEG's frame header may follow
// metadata segments of up to 64 KiB each, and is looked for as far as the head buffer reaches.
constexpr std::size_t kPage = 4096;
constexpr std::size_t kJpegHead = 256 * 1024;
constexpr std::size_t kBoxHead = 64 * 1024;
constexpr std::size_t kUsualDetailFields = 8;

constexpr std::array kReaders{
    DetailReaderRow{"aiff", kPage, false, readAiffDetail},
    DetailReaderRow{"bmp", kPage, false, readBmpDetail},
    DetailReaderRow{"ebml", kPage, false, readEbmlDetail},
    DetailReaderRow{"gif", kBoxHead, false, readGifDetail},
    DetailReaderRow{"gzip", kPage, false, readGzipDetail},
    DetailReaderRow{"heif", kBoxHead, false, readHeifDetail},
    DetailReaderRow{"ico", kPage, false, readIcoDetail},
    DetailReaderRow{"jpeg", kJpegHead, false, readJpegDetail},
    DetailReaderRow{"jpeg2000", kBoxHead, false, readJpeg2000Detail},
    DetailReaderRow{"mp3", kBoxHead, false, readMp3Detail},
    DetailReaderRow{"netpbm", kPage, false, readNetpbmDetail},
    DetailReaderRow{"pcx", kPage, false, readPcxDetail},
    DetailReaderRow{"pdf", kPage, true, readPdfDetail},
    DetailReaderRow{"png", kBoxHead, false, readPngDetail},
    DetailReaderRow{"sfnt", kPage, false, readSfntDetail},
    DetailReaderRow{"tiff", kPage, false, readTiffDetail},
    DetailReaderRow{"wave", kPage, false, readWaveDetail},
    DetailReaderRow{"webp", kBoxHead, false, readWebpDetail},
    DetailReaderRow{"zip", 0, true, readZipDetail},
};

constexpr bool everyWordHasItsReader() {
  if (kReaders.size() != kDetailReaderWords.size()) return false;
  for (std::size_t index = 0; index < kReaders.size(); ++index) {
    if (kReaders[index].word != kDetailReaderWords[index]) return false;
  }
  return true;
}
static_assert(everyWordHasItsReader(), "kReaders must follow kDetailReaderWords");

}  // namespace

std::span<const DetailReaderRow> detailReaders() {
  return kReaders;
}

const DetailReaderRow* findDetailReader(std::string_view word) {
  auto found = std::find_if(kReaders.begin(), kReaders.end(),
                            [word](const DetailReaderRow& row) { return row.word == word; });
  return found == kReaders.end() ? nullptr : &*found;
}

void addDetail(Detail& out, std::string_view key, std::string value) {
  auto same = [key](const DetailField& field) { return field.key == key; };
  if (std::any_of(out.begin(), out.end(), same)) return;
  // One allocation for the few fields a format has, rather than one at each doubling.
  if (out.empty()) out.reserve(kUsualDetailFields);
  out.push_back({std::string(key), std::move(value)});
}

void addDetailNumber(Detail& out, std::string_view key, std::uint64_t value) {
  addDetail(out, key, std::to_string(value));
}

}  // namespace zeph
