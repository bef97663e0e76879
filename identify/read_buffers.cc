/*
 * Sizes the head and tail buffers from the catalogue, each raised to its minimum.
 */
#include "identify/read_buffers.h"

#include <algorithm>

namespace zeph {

ReadBuffers::ReadBuffers(const FormatCatalogue& catalogue)
    : head(std::max(catalogue.headBufferSize, kMinHeadBufferSize)),
      tail(std::max(catalogue.tailBufferSize, kMinTailBufferSize)) {}

}  // namespace zeph
