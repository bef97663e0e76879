/*
 * Sizes each identifier's head and tail buffers by its catalogue, never below their minimums.
 */
#include "identify/identify_buffers.h"

#include <algorithm>

namespace zeph {

IdentifyBuffers::IdentifyBuffers(const FormatCatalogue& catalogue)
    : head(std::max(catalogue.headBufferSize, kMinHeadBufferSize)),
      tail(std::max(catalogue.tailBufferSize, kMinTailBufferSize)) {}

}  // namespace zeph
