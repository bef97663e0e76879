#pragma once

#include <string>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_buffers.h"
#include "identify/identify_result.h"
#include "identify/text_kind_guesser.h"
#include "platform/directory.h"

namespace zeph {

// What identification may do besides matching formats.
struct IdentifyOptions {
  // Tells text from binary files when nothing else matched ("/u" turns it off).
  bool textDetection = true;
  // Finds the charset of a text; a caller whose output never shows one saves the pass over the
  // bytes.
  bool textCharset = true;
  // Computes the identified format's detail (IdentifyResult::detail). Off unless an output shows
  // it: detail may cost reads beyond those identification makes.
  bool detail = false;
  // Names the kind of a text (its language, or its data or markup format) when the catalogue has
  // formats of text kinds; off, a text is "Text file" as the classification found it.
  bool textKinds = true;
  // Asked for a text's kind when no sure signal gave one; null when no model is loaded. Must
  // outlive every identification made with these options.
  const TextKindGuesser* textKindGuesser = nullptr;
};

// Decides the format of the bytes `source` hands out: empty test, built-in header analysis, the
// start, end and last lists of pattern formats, then text/binary classification. Only the
// formats the index finds for the file are tried. Reads into `buffers` only, so calls with
// buffers of their own may run at once on one index. Bytes that cannot be read make the file one
// that "can not be opened".
IdentifyResult identifyBytes(const CatalogueIndex& index, IdentifyBuffers& buffers,
                             ByteSource& source, const IdentifyOptions& options = {});

// The same for the regular file at `path` (symbolic links followed); anything else cannot be
// opened.
IdentifyResult identifyFile(const CatalogueIndex& index, IdentifyBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options = {});

// The same for the file `name` of an open directory whose listing found it to be a regular file
// (symbolic links followed): opened relative to the directory, with no second walk of its path.
IdentifyResult identifyFileIn(const CatalogueIndex& index, IdentifyBuffers& buffers,
                              const platform::DirectoryHandle& directory, const std::string& name,
                              const IdentifyOptions& options = {});

}  // namespace zeph
