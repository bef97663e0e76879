/*
 * Sizes the head and tail buffers of an identification workspace from what the catalogue asks for.
 */
#include "identify/identify_workspace.h"

#include <algorithm>

namespace zeph {

// Each buffer takes the catalogue's size, raised to its fixed minimum when the catalogue asks for
// less.
IdentifyWorkspace::IdentifyWorkspace(const FormatCatalogue& catalogue)
    : head(std::max(catalogue.headBufferSize, kMinHeadBufferSize)),
      tail(std::max(catalogue.tailBufferSize, kMinTailBufferSize)) {}

}  // namespace zeph
