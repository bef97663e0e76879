#pragma once

#include <string>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "identify/identify_result.h"
#include "platform/directory.h"

namespace zeph::testing {

// Identification through an index made for this one call, for fixtures whose catalogue is built
// for them: the program keeps one index for all its files, which gives the same results.
IdentifyResult identifyBytes(const FormatCatalogue& catalogue, IdentifyBuffers& buffers,
                             ByteSource& source, const IdentifyOptions& options = {});
IdentifyResult identifyFile(const FormatCatalogue& catalogue, IdentifyBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options = {});
IdentifyResult identifyFileIn(const FormatCatalogue& catalogue, IdentifyBuffers& buffers,
                              const platform::DirectoryHandle& directory, const std::string& name,
                              const IdentifyOptions& options = {});

}  // namespace zeph::testing
