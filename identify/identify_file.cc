#include "identify/identify_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "identify/builtin_catalogue.h"
#include "identify/container_stage.h"
#include "identify/doubtful_match.h"
#include "identify/file_probe.h"
#include "identify/header_analysis.h"
#include "identify/pattern_matcher.h"
#include "identify/text_classification.h"
#include "platform/files.h"

namespace zeph {

namespace {

// Which formats of a list are tried: the candidates the list's index finds for the file.
struct ListWalk {
  const FormatList& formats;
  AnchorList list;
  const CandidateIndex* index = nullptr;
};

// The walk of one file through the lists, and the candidate found so far.
struct Search {
  FileProbe& probe;
  IdentifyWorkspace& buffers;
  ByteSource& source;
  // The catalogue's search patterns.
  const SearchIndex* index = nullptr;
  // Made the first time a format with container requirements matches the file's patterns.
  std::optional<ContainerStage> containers;
  const FormatRecord* candidate = nullptr;
  // The candidate's optional patterns the bytes lack, found when it matched.
  std::uint8_t candidateMissing = 0;
};

// Makes one pass of the search index over the bytes of its end, unless made already for this file.
void makePass(SearchPass pass, SearchEnd end, Search& search) {
  SearchScan& scan = search.buffers.search;
  if (scan.made(pass, end)) return;
  if (end == SearchEnd::head) search.probe.extendHead(search.index->headReach(pass));
  scan.make(pass, end, end == SearchEnd::head ? search.probe.head() : search.probe.tail());
}

// Looks for the first patterns of the catalogue in one pass over the bytes their windows cover,
// the first time a list needs them: most files are told by a fixed signature declared before any
// format that begins with a search.
void scanFor(AnchorList list, Search& search) {
  if (search.index->empty()) return;
  makePass(SearchPass::leading, SearchEnd::head, search);
  // The tail is read before the lists that need it are walked.
  if (list != AnchorList::start) makePass(SearchPass::leading, SearchEnd::tail, search);
}

// The outcomes of the format's search patterns: the later ones are looked for, all formats' at
// once, the first time a format that has them is tried, so that trying many such formats costs
// one pass over their windows rather than one search of each.
SearchOutcomes searchOutcomes(const ListWalk& walk, std::size_t position, Search& search) {
  SearchScan& scan = search.buffers.search;
  std::uint8_t missing = scan.missing(walk.list, position);
  if ((missing & sideBit(SearchPass::later, SearchEnd::head)) != 0) {
    makePass(SearchPass::later, SearchEnd::head, search);
  }
  // The start list is walked before the tail is read: its end-anchored windows are not there.
  if ((missing & sideBit(SearchPass::later, SearchEnd::tail)) != 0 &&
      walk.list != AnchorList::start) {
    makePass(SearchPass::later, SearchEnd::tail, search);
  }
  return scan.outcomes(walk.list, position);
}

// The bytes a format with search windows needs when each window is taken at its nearest offset:
// a file that ends inside a window may still hold the pattern. A format without windows keeps the
// plain rule, since its stored extents may reach beyond its patterns.
bool holdsNearestWindows(const FormatRecord& format, std::uint64_t fileSize) {
  std::span<const PatternRecord> patterns = format.patternsInUse();
  bool windowed = false;
  for (const PatternRecord& pattern : patterns) windowed |= pattern.searched();
  if (!windowed) return false;
  for (const PatternRecord& pattern : patterns) {
    std::int64_t needed = pattern.offset >= 0 ? std::int64_t{pattern.offset} + pattern.body.length()
                                              : -pattern.windowEnd();
    if (static_cast<std::int64_t>(fileSize) < needed) return false;
  }
  return true;
}

// A file shorter than a format's extents is not compared with it at all, so an optional pattern
// beyond the file's end does not make a partial match.
bool longEnough(const FormatRecord& format, std::uint64_t fileSize) {
  if (fileSize >= format.headExtent && fileSize >= format.tailExtent) return true;
  return holdsNearestWindows(format, fileSize);
}

// A format that names what its container holds matches only a file that holds it: the container
// stage looks inside, and a file that fails it stays with the plainer formats declared later.
bool containerHolds(const FormatRecord& format, Search& search) {
  if (format.requirements.empty()) return true;
  if (!search.containers) search.containers.emplace(search.source);
  return search.containers->holds(format.requirements);
}

// Whether a format found by searching the head for its first pattern may claim the file: only
// when every byte before the first place the pattern occurs is a text byte. The formats searched
// for this way are texts after a byte-order mark, blank lines or a comment; the same signature
// behind binary bytes lies inside something else (a ZIP member, a DER envelope), and the file is
// that container, named by its own definition or by nothing.
bool searchFoundInText(const FormatRecord& format, std::span<const std::uint8_t> head) {
  const PatternRecord& first = format.patterns[0];
  if (format.patternsInUse().empty() || !first.searched() || first.offset < 0) return true;
  std::optional<std::pair<std::size_t, std::size_t>> range = startRange(first, head.size());
  if (!range) return true;
  for (std::size_t at = 0; at <= range->second; ++at) {
    if (at >= range->first && matchPattern(first, head.subspan(at))) return true;
    if (!isTextByte(head[at])) return false;
  }
  return true;
}

// Matches the format at `position` of a list, after the size filter. Every partial match replaces
// the candidate; a full match is returned.
const FormatRecord* tryFormat(const ListWalk& walk, std::size_t position, Search& search) {
  const FormatRecord& format = *walk.formats[position];
  FileProbe& probe = search.probe;
  if (walk.index->ruledOut(position, probe.head())) return nullptr;
  if (!longEnough(format, probe.fileSize())) return nullptr;
  if (!probe.extendHeadFor(format)) return nullptr;
  SearchOutcomes searched = searchOutcomes(walk, position, search);
  MatchResult result = matchFormat(format, probe.head(), probe.tail(), searched);
  if (result == MatchResult::noMatch) return nullptr;
  if (!searchFoundInText(format, probe.head())) return nullptr;
  if (!containerHolds(format, search)) return nullptr;
  search.candidate = &format;
  if (result == MatchResult::fullMatch) return &format;
  search.candidateMissing = missingOptionalSlots(format, probe.head(), probe.tail(), searched);
  return nullptr;
}

// Walks one list in declaration order; the first full match ends the search and is returned.
const FormatRecord* findFullMatch(const ListWalk& walk, Search& search) {
  std::vector<std::uint32_t>& candidates = search.buffers.candidates;
  walk.index->keyedCandidates(search.probe, candidates);
  std::uint32_t firstSearchFed = walk.index->firstSearchFed();
  std::size_t next = 0;
  for (; next < candidates.size() && candidates[next] < firstSearchFed; ++next) {
    if (const FormatRecord* match = tryFormat(walk, candidates[next], search)) return match;
  }
  if (firstSearchFed == UINT32_MAX) return nullptr;
  scanFor(walk.list, search);
  walk.index->addSearchHits(search.buffers.search.firstPatternHits(walk.list), candidates, next);
  for (; next < candidates.size(); ++next) {
    if (const FormatRecord* match = tryFormat(walk, candidates[next], search)) return match;
  }
  return nullptr;
}

IdentifyResult identified(const FormatRecord& record) {
  return {IdentifyCode::identified, &record};
}

// A text type's charset comes from the bytes read anyway; no other type has one.
IdentifyResult withCharset(IdentifyResult result, const FileProbe& probe) {
  if (result.record != nullptr && result.record->mime.starts_with("text/")) {
    result.charset = detectTextCharset(probe.textSample());
  }
  return result;
}

constexpr IdentifyResult kCannotOpen{IdentifyCode::cannotOpen, nullptr};

// Taken at once, before anything else can change errno.
IdentifyResult notOpened() {
  IdentifyResult result = kCannotOpen;
  result.error = errno;
  return result;
}

// The three lists of one catalogue, each with its index.
struct Lists {
  ListWalk start;
  ListWalk end;
  ListWalk last;
};

// Text that merely begins with the letters of an executable's magic ("MZ is a nice name", "MPFR
// was ...") has no plausible header behind them. The header analysis's doubt is no reason to call
// it an executable when no pattern format took the file over and its bytes are text.
bool textBehindDoubtfulMagic(const Search& search, const BuiltinDetection& builtin,
                             const FileProbe& probe, const IdentifyOptions& options) {
  if (!options.textDetection || search.candidate != builtin.record) return false;
  return &classifyText(probe.textSample()) != &builtinRecord(BuiltinFormat::binaryFile);
}

IdentifyResult identifyWith(const Lists& lists, const SearchIndex* index,
                            IdentifyWorkspace& buffers, ByteSource& source,
                            const IdentifyOptions& options) {
  FileProbe probe(source, buffers);
  if (!probe.readFirst()) return kCannotOpen;
  // Nothing at the start is an empty file, unless the file claimed bytes when it was opened: then
  // it shrank to nothing since (truncated in place), and what it held can no longer be told.
  if (probe.head().empty()) {
    if (probe.claimedSize() != 0) return kCannotOpen;
    return identified(builtinRecord(BuiltinFormat::emptyFile));
  }
  Search search{probe, buffers, source, index, std::nullopt};
  buffers.search.start(*index);
  BuiltinDetection builtin;
  if (startsLikeBuiltinFormat(probe.head())) {
    builtin = detectBuiltinFormat(probe.analysisHead(), source);
    if (builtin.readFailed) return kCannotOpen;
  }
  if (builtin.plausible) return identified(*builtin.record);
  search.candidate = builtin.record;

  const FormatRecord* match = findFullMatch(lists.start, search);
  if (match == nullptr && probe.readTail()) {
    match = findFullMatch(lists.end, search);
    if (match == nullptr) match = findFullMatch(lists.last, search);
  }
  // Bytes that could not be read leave the file undecided, whatever matched before.
  if (probe.failed()) return kCannotOpen;
  if (match != nullptr) return withCharset(identified(*match), probe);

  if (search.candidate != nullptr && !textBehindDoubtfulMagic(search, builtin, probe, options)) {
    return withCharset({IdentifyCode::questionable, search.candidate, search.candidateMissing},
                       probe);
  }
  if (!options.textDetection) return {IdentifyCode::unknownFormat, nullptr};
  return withCharset(identified(classifyText(probe.textSample())), probe);
}

}  // namespace

IdentifyResult identifyBytes(const CatalogueIndex& index, IdentifyWorkspace& buffers,
                             ByteSource& source, const IdentifyOptions& options) {
  const FormatCatalogue& catalogue = index.catalogue();
  Lists lists{{catalogue.startList, AnchorList::start, &index.list(AnchorList::start)},
              {catalogue.endList, AnchorList::end, &index.list(AnchorList::end)},
              {catalogue.lastList, AnchorList::last, &index.list(AnchorList::last)}};
  return identifyWith(lists, &index.search(), buffers, source, options);
}

IdentifyResult identifyFile(const CatalogueIndex& index, IdentifyWorkspace& buffers,
                            const std::string& path, const IdentifyOptions& options) {
  std::optional<platform::InputFile> file = platform::InputFile::open(path);
  if (!file) return notOpened();
  FileByteSource source(*file);
  return identifyBytes(index, buffers, source, options);
}

IdentifyResult identifyFileIn(const CatalogueIndex& index, IdentifyWorkspace& buffers,
                              const platform::DirectoryHandle& directory, const std::string& name,
                              const IdentifyOptions& options) {
  std::optional<platform::InputFile> file = platform::InputFile::openAt(directory, name);
  if (!file) return notOpened();
  FileByteSource source(*file);
  return identifyBytes(index, buffers, source, options);
}

}  // namespace zeph
