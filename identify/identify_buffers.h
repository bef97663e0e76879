#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/container_stage.h"
#include "identify/search_scan.h"

namespace zeph {

// What one identifier works in, file after file: the buffers it reads a file's first and last
// bytes into, the candidates the index found, what the search passes found and what the container
// stage found. Each identifier (one per thread) has its own; the catalogue's indexes are shared.
// The header analysis may rewrite bytes in the head buffer.
struct IdentifyBuffers {
  // Sized for `catalogue`: its buffer sizes, but never below the 128 and 32 bytes the header
  // analysis and the text classification rely on. Only to be used with that catalogue.
  explicit IdentifyBuffers(const FormatCatalogue& catalogue);

  std::vector<std::uint8_t> head;
  // Every head byte from here on is zero: a short file needs the bytes past its end zero-filled
  // only up to where an earlier file left some. Whoever writes into `head` beyond it raises it.
  std::size_t headZeroFrom = 0;
  std::vector<std::uint8_t> tail;
  // The positions of the formats an index found for the file, reused from file to file.
  std::vector<std::uint32_t> candidates;
  SearchScan search;
  ContainerFinds containers;
};

}  // namespace zeph
