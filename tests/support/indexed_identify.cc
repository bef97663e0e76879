/*
 * Test-side overloads that take a bare catalogue: each builds a CatalogueIndex from it for the one
 * call and passes the buffers, source or path, and options unchanged to the matching zeph::
 * identification function.
 */
#include "support/indexed_identify.h"

#include "identify/candidate_index.h"

namespace zeph::testing {

IdentifyResult identifyBytes(const FormatCatalogue& catalogue, IdentifyBuffers& buffers,
                             ByteSource& source, const IdentifyOptions& options) {
  // The temporary index lives until the end of this full expression, so it outlasts the call that
  // uses it.
  return zeph::identifyBytes(CatalogueIndex(catalogue), buffers, source, options);
}

IdentifyResult identifyFile(const FormatCatalogue& catalogue, IdentifyBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options) {
  return zeph::identifyFile(CatalogueIndex(catalogue), buffers, path, options);
}

IdentifyResult identifyFileIn(const FormatCatalogue& catalogue, IdentifyBuffers& buffers,
                              const platform::DirectoryHandle& directory, const std::string& name,
                              const IdentifyOptions& options) {
  return zeph::identifyFileIn(CatalogueIndex(catalogue), buffers, directory, name, options);
}

}  // namespace zeph::testing
