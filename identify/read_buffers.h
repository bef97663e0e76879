#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/search_scan.h"

namespace zeph {

// The two buffers one identifier reads a file's first and last bytes into, and where it finds
// the catalogue's search patterns. Each identifier (one per thread) has its own; the header
// analysis may rewrite bytes in the head buffer.
struct ReadBuffers {
  // Sized for `catalogue`: its buffer sizes, but never below the 128 and 32 bytes the header
  // analysis and the text classification rely on. Only to be used with that catalogue.
  explicit ReadBuffers(const FormatCatalogue& catalogue);

  std::vector<std::uint8_t> head;
  // Every head byte from here on is zero: a short file needs the bytes past its end zero-filled
  // only up to where an earlier file left some. Whoever writes into `head` beyond it raises it.
  std::size_t headDirty = 0;
  std::vector<std::uint8_t> tail;
  // The positions of the formats an index found for the file, reused from file to file.
  std::vector<std::uint32_t> candidates;
  SearchScan search;
};

// What identification may do besides matching formats.
struct IdentifyOptions {
  // Tells text from binary files when nothing else matched ("/u" turns it off).
  bool textDetection = true;
};

}  // namespace zeph
