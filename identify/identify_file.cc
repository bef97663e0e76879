#include "identify/identify_file.h"

#include <optional>
#include <span>
#include <vector>

#include "identify/builtin_catalogue.h"
#include "identify/file_probe.h"
#include "identify/header_analysis.h"
#include "identify/pattern_matcher.h"
#include "identify/text_classification.h"
#include "platform/files.h"

namespace zeph {

namespace {

// Which formats of a list are tried: all of them (no index), or the candidates the list's index
// finds for the file.
struct ListWalk {
  const FormatList& formats;
  const CandidateIndex* index = nullptr;
};

// The walk of one file through the lists, and the candidate found so far.
struct Search {
  FileProbe& probe;
  ReadBuffers& buffers;
  const FormatRecord* candidate = nullptr;
};

// Matches one format, after the size filter. Every partial match replaces the candidate; a full
// match is returned.
const FormatRecord* tryFormat(const FormatRecord& format, Search& search) {
  FileProbe& probe = search.probe;
  if (probe.fileSize() < format.headExtent || probe.fileSize() < format.tailExtent) return nullptr;
  if (!probe.extendHeadFor(format)) return nullptr;
  MatchResult result = matchFormat(format, probe.head(), probe.tail());
  if (result == MatchResult::noMatch) return nullptr;
  search.candidate = &format;
  return result == MatchResult::fullMatch ? &format : nullptr;
}

// Walks one list in declaration order; the first full match ends the search and is returned.
const FormatRecord* findFullMatch(const ListWalk& walk, Search& search) {
  if (walk.index == nullptr) {
    for (const auto& format : walk.formats) {
      if (const FormatRecord* match = tryFormat(*format, search)) return match;
    }
    return nullptr;
  }
  std::vector<std::uint32_t>& candidates = search.buffers.candidates;
  walk.index->candidates(search.probe, {}, candidates);
  for (std::uint32_t position : candidates) {
    if (const FormatRecord* match = tryFormat(*walk.formats[position], search)) return match;
  }
  return nullptr;
}

IdentifyResult identified(const FormatRecord& record) {
  return {IdentifyCode::identified, &record};
}

constexpr IdentifyResult kCannotOpen{IdentifyCode::cannotOpen, nullptr};

// The three lists of one catalogue, each with or without its index.
struct Lists {
  ListWalk start;
  ListWalk end;
  ListWalk last;
};

IdentifyResult identifyWith(const Lists& lists, ReadBuffers& buffers, ByteSource& source,
                            const IdentifyOptions& options) {
  FileProbe probe(source, buffers);
  if (probe.fileSize() == 0) return identified(builtinRecord(BuiltinFormat::emptyFile));
  if (!probe.readFirst()) return kCannotOpen;
  Search search{probe, buffers};
  BuiltinDetection builtin = detectBuiltinFormat(probe.analysisHead(), source);
  if (builtin.plausible) return identified(*builtin.record);
  search.candidate = builtin.record;

  const FormatRecord* match = findFullMatch(lists.start, search);
  if (match == nullptr && probe.readTail()) {
    match = findFullMatch(lists.end, search);
    if (match == nullptr) match = findFullMatch(lists.last, search);
  }
  // Bytes that could not be read leave the file undecided, whatever matched before.
  if (probe.failed()) return kCannotOpen;
  if (match != nullptr) return identified(*match);

  if (search.candidate != nullptr) return {IdentifyCode::questionable, search.candidate};
  if (!options.textDetection) return {IdentifyCode::unknownFormat, nullptr};
  return identified(classifyText(probe.textSample()));
}

template <typename Catalogue>
IdentifyResult identifyOpenFile(const Catalogue& catalogue, ReadBuffers& buffers,
                                const std::string& path, const IdentifyOptions& options) {
  std::optional<platform::InputFile> file = platform::InputFile::open(path);
  if (!file) return kCannotOpen;
  FileByteSource source(*file);
  return identifyBytes(catalogue, buffers, source, options);
}

}  // namespace

IdentifyResult identifyBytes(const CatalogueIndex& index, ReadBuffers& buffers, ByteSource& source,
                             const IdentifyOptions& options) {
  const FormatCatalogue& catalogue = index.catalogue();
  Lists lists{{catalogue.startList, &index.list(AnchorList::start)},
              {catalogue.endList, &index.list(AnchorList::end)},
              {catalogue.lastList, &index.list(AnchorList::last)}};
  return identifyWith(lists, buffers, source, options);
}

IdentifyResult identifyBytes(const FormatCatalogue& catalogue, ReadBuffers& buffers,
                             ByteSource& source, const IdentifyOptions& options) {
  Lists lists{{catalogue.startList}, {catalogue.endList}, {catalogue.lastList}};
  return identifyWith(lists, buffers, source, options);
}

IdentifyResult identifyFile(const CatalogueIndex& index, ReadBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options) {
  return identifyOpenFile(index, buffers, path, options);
}

IdentifyResult identifyFile(const FormatCatalogue& catalogue, ReadBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options) {
  return identifyOpenFile(catalogue, buffers, path, options);
}

}  // namespace zeph
