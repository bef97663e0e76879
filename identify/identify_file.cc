#include "identify/identify_file.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formats/text_kind_property.h"
#include "identify/builtin_catalogue.h"
#include "identify/container_stage.h"
#include "identify/detail_stage.h"
#include "identify/doubtful_match.h"
#include "identify/file_probe.h"
#include "identify/header_analysis.h"
#include "identify/pattern_matcher.h"
#include "identify/structure_check.h"
#include "identify/text_classification.h"
#include "identify/text_kind_stage.h"
#include "platform/files.h"

namespace zeph {

namespace {

// Which formats of a list are tried: the candidates the list's index finds for the file.
struct ListWalk {
  const FormatList& formats;
  AnchorList list;
  const CandidateIndex* index = nullptr;
};

// The walk of one file through the lists, and the doubtful match found so far.
struct FileWalk {
  FileProbe& probe;
  IdentifyBuffers& buffers;
  ByteSource& source;
  // The catalogue's search patterns and container requirements.
  const SearchIndex* index = nullptr;
  const RequirementIndex* requirements = nullptr;
  // Made the first time a format with container requirements matches the file's patterns.
  std::optional<ContainerStage> containers;
  const FormatRecord* doubtful = nullptr;
  // The doubtful match's optional patterns the bytes lack, found when it matched.
  std::uint8_t doubtfulMissing = 0;
  // While looking for an also format: the bytes before the identified format's nearest pattern,
  // which its patterns must keep to, and the identified format itself; 0 and null otherwise.
  std::uint32_t alsoLead = 0;
  const FormatRecord* identified = nullptr;
};

// Makes one pass of the search index over the bytes of its end, unless made already for this file.
void makePass(SearchPass pass, SearchEnd end, FileWalk& file) {
  SearchScan& scan = file.buffers.search;
  if (scan.made(pass, end)) return;
  if (end == SearchEnd::head) file.probe.extendHead(file.index->headReach(pass));
  scan.make(pass, end, end == SearchEnd::head ? file.probe.head() : file.probe.tail());
}

// Looks for the first patterns of the catalogue in one pass over the bytes their windows cover,
// the first time a list needs them: most files are told by a fixed signature declared before any
// format that begins with a search.
void findLeadingPatterns(AnchorList list, FileWalk& file) {
  if (file.index->empty()) return;
  makePass(SearchPass::leading, SearchEnd::head, file);
  // The tail is read before the lists that need it are walked.
  if (list != AnchorList::start) makePass(SearchPass::leading, SearchEnd::tail, file);
}

// The outcomes of the format's search patterns: the later ones are looked for, all formats' at
// once, the first time a format that has them is tried, so that trying many such formats costs
// one pass over their windows rather than one search of each.
SearchOutcomes searchOutcomes(const ListWalk& walk, std::size_t position, FileWalk& file) {
  // Most formats have no search pattern: nothing to look up for them.
  if (file.index->sidesOf(walk.list, position) == 0) return {};
  SearchScan& scan = file.buffers.search;
  std::uint8_t missing = scan.missing(walk.list, position);
  if ((missing & sideBit(SearchPass::later, SearchEnd::head)) != 0) {
    makePass(SearchPass::later, SearchEnd::head, file);
  }
  // The start list is walked before the tail is read: its end-anchored windows are not there.
  if ((missing & sideBit(SearchPass::later, SearchEnd::tail)) != 0 &&
      walk.list != AnchorList::start) {
    makePass(SearchPass::later, SearchEnd::tail, file);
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
bool containerHolds(const ListWalk& walk, std::size_t position, FileWalk& file) {
  std::span<const std::uint32_t> entries = file.requirements->entriesOf(walk.list, position);
  if (entries.empty()) return true;
  if (!file.containers) {
    file.containers.emplace(*file.requirements, file.buffers.containers, file.source);
  }
  return file.containers->holds(entries);
}

// Once an archive's members are known, a format naming a member it lacks cannot match, nor one
// asking what failed for an earlier format: most formats of a container family share their
// patterns, and this spares comparing them for each.
bool containerMayHold(const ListWalk& walk, std::size_t position, const FileWalk& file) {
  return !file.containers ||
         file.containers->mayHold(file.requirements->entriesOf(walk.list, position));
}

// Whether a format that asks for it ("search = after-text") may claim the file: only when every
// byte before the first place its first pattern occurs in a window from the start is a text byte.
// Such formats are texts after a byte-order mark, blank lines or a comment; the same signature
// behind binary bytes lies inside something else (a ZIP member, a DER envelope), and the file is
// that container, named by its own definition or by nothing. Other windows match anywhere.
bool searchFoundInText(const ListWalk& walk, std::size_t position,
                       std::span<const std::uint8_t> head) {
  if (!walk.index->searchesAfterText(position)) return true;
  const FormatRecord& format = *walk.formats[position];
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

// An also format is a format of the file's lead alone: one that reads no byte of the identified
// format's and no tail.
bool fitsAlsoLead(const FormatRecord& format, const FileWalk& file) {
  return &format != file.identified && format.tailExtent == 0 && format.headExtent <= file.alsoLead;
}

// A format whose structure the code checks matches only a file that has it. The check runs after
// the patterns matched, so it costs nothing to files of other formats; a read that fails on the
// way leaves the file undecided.
bool structureFits(const FormatRecord& format, FileWalk& file) {
  StructureCheck check = structureCheckOf(format);
  if (check == StructureCheck::none) return true;
  std::optional<bool> holds = structureHolds(check, file.source);
  if (!holds) file.probe.noteFailedRead();
  return holds.value_or(false);
}

// Matches the format at `position` of a list, after the size filter. Every partial match replaces
// the doubtful match; a full match is returned.
const FormatRecord* tryFormat(const ListWalk& walk, std::size_t position, FileWalk& file) {
  const FormatRecord& format = *walk.formats[position];
  FileProbe& probe = file.probe;
  if (walk.index->ruledOut(position, probe.head())) return nullptr;
  if (file.alsoLead != 0 && !fitsAlsoLead(format, file)) return nullptr;
  if (!longEnough(format, probe.fileSize())) return nullptr;
  if (!probe.extendHeadFor(format)) return nullptr;
  SearchOutcomes searched = searchOutcomes(walk, position, file);
  if (!containerMayHold(walk, position, file)) return nullptr;
  MatchResult result = matchFormat(format, probe.head(), probe.tail(), searched);
  if (result == MatchResult::noMatch) return nullptr;
  if (!searchFoundInText(walk, position, probe.head())) return nullptr;
  if (!structureFits(format, file)) return nullptr;
  if (!containerHolds(walk, position, file)) return nullptr;
  file.doubtful = &format;
  if (result == MatchResult::fullMatch) return &format;
  file.doubtfulMissing = missingOptionalSlots(format, probe.head(), probe.tail(), searched);
  return nullptr;
}

// Walks one list in declaration order; the first full match ends the search and is returned.
const FormatRecord* findFullMatch(const ListWalk& walk, FileWalk& file) {
  std::vector<std::uint32_t>& candidates = file.buffers.candidates;
  walk.index->keyedCandidates(file.probe, candidates);
  std::uint32_t firstSearchFed = walk.index->firstSearchFed();
  std::size_t next = 0;
  for (; next < candidates.size() && candidates[next] < firstSearchFed; ++next) {
    if (const FormatRecord* match = tryFormat(walk, candidates[next], file)) return match;
  }
  if (firstSearchFed == UINT32_MAX) return nullptr;
  findLeadingPatterns(walk.list, file);
  walk.index->addSearchHits(file.buffers.search.firstPatternHits(walk.list), candidates, next);
  for (; next < candidates.size(); ++next) {
    if (const FormatRecord* match = tryFormat(walk, candidates[next], file)) return match;
  }
  return nullptr;
}

IdentifyResult identified(const FormatRecord& record) {
  return {IdentifyCode::identified, &record};
}

// A text is a format of a text MIME type or of a text kind (JSON's type is an application type).
bool isTextResult(const FormatRecord* record) {
  return record != nullptr && (record->mime.starts_with("text/") || textKindOf(*record));
}

// A text's charset comes from every byte read anyway, head and tail, and its line ends from the
// bytes the classification reads; no other format has either.
IdentifyResult withCharset(IdentifyResult result, const FileProbe& probe,
                           const IdentifyOptions& options,
                           TextNewline newline = TextNewline::unknown) {
  if (options.textCharset && isTextResult(result.record)) {
    result.charset = detectTextCharset(probe.head(), probe.tailBeyondHead());
    result.newline =
        newline != TextNewline::unknown ? newline : classifyTextLines(probe.textSample()).newline;
  }
  return result;
}

// The format of the text's kind when the stage names one, else `format` as it is.
const FormatRecord& withTextKind(const FormatRecord& format, const CatalogueIndex& index,
                                 const FileProbe& probe, const IdentifyOptions& options) {
  // Kinds are part of text detection: without it a script stays what its patterns say.
  if (!options.textDetection || !options.textKinds || index.textKinds().empty()) return format;
  // The head as read so far: the classification looked at fewer bytes, and each rule refuses a
  // byte that is not text where it reads one.
  std::span<const std::uint8_t> head = probe.head();
  const FormatRecord* kind = textKindFormat(
      index.textKinds(), head, head.size() >= probe.fileSize(), options.textKindGuesser);
  return kind != nullptr ? *kind : format;
}

// A format that matches a text of some kind ("kind = text": a script with an interpreter line,
// a text after a byte-order mark) is refined by the text-kind stage.
const FormatRecord& refinedMatch(const FormatRecord& match, const CatalogueIndex& index,
                                 const FileProbe& probe, const IdentifyOptions& options) {
  if (textKindOf(match) != kAnyTextKind) return match;
  return withTextKind(match, index, probe, options);
}

IdentifyResult cannotOpen(int error = 0) {
  IdentifyResult result{IdentifyCode::cannotOpen, nullptr};
  result.error = error;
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
bool textBehindDoubtfulMagic(const FileWalk& file, const BuiltinDetection& builtin,
                             const FileProbe& probe, const IdentifyOptions& options) {
  if (!options.textDetection || file.doubtful != builtin.record) return false;
  return &classifyText(probe.textSample()) != &builtinRecord(BuiltinFormat::binaryFile);
}

// The bytes before a format's nearest pattern, or 0 when it has one counted from the end.
std::uint32_t leadOf(const FormatRecord& format) {
  std::size_t used = std::min<std::size_t>(format.patternCount, kMaxPatterns);
  std::int64_t nearest = kMaxHeadOffset;
  for (std::size_t slot = 0; slot < used; ++slot) {
    nearest = std::min<std::int64_t>(nearest, format.patterns[slot].offset);
  }
  return nearest > 0 ? static_cast<std::uint32_t>(nearest) : 0;
}

// A file system found a sector or more into a file leaves the start to something else: a hybrid
// ISO image is also partitioned. The first full match of the start and last lists within that
// lead is the also format (the end list's formats all read the tail). Found only for such formats,
// so other files cost nothing; a read that fails on the way leaves the file without one.
const FormatRecord* findAlso(const Lists& lists, const FormatRecord& match, FileWalk& file) {
  std::uint32_t lead = leadOf(match);
  if (lead < kAlsoLead) return nullptr;
  file.alsoLead = lead;
  file.identified = &match;
  const FormatRecord* also = findFullMatch(lists.start, file);
  if (also == nullptr) also = findFullMatch(lists.last, file);
  return file.probe.failed() ? nullptr : also;
}

IdentifyResult decideFormat(const Lists& lists, const CatalogueIndex& index,
                            IdentifyBuffers& buffers, ByteSource& source, FileProbe& probe,
                            const IdentifyOptions& options) {
  if (!probe.readFirst()) return cannotOpen();
  // Nothing at the start is an empty file, unless the file claimed bytes when it was opened: then
  // it shrank to nothing since (truncated in place), and what it held can no longer be told.
  if (probe.head().empty()) {
    if (probe.claimedSize() != 0) return cannotOpen();
    return identified(builtinRecord(BuiltinFormat::emptyFile));
  }
  FileWalk file{probe, buffers, source, &index.search(), &index.requirements(), std::nullopt};
  buffers.search.start(index.search());
  BuiltinDetection builtin;
  if (startsLikeBuiltinFormat(probe.head())) {
    builtin = detectBuiltinFormat(probe.analysisHead(), source);
    if (builtin.readFailed) return cannotOpen();
  }
  if (builtin.identified && !builtin.yieldsToPatterns) return identified(*builtin.record);
  file.doubtful = builtin.record;

  const FormatRecord* match = findFullMatch(lists.start, file);
  if (match == nullptr && probe.readTail()) {
    match = findFullMatch(lists.end, file);
    if (match == nullptr) match = findFullMatch(lists.last, file);
  }
  // Bytes that could not be read leave the file undecided, whatever matched before.
  if (probe.failed()) return cannotOpen();
  if (match != nullptr) {
    IdentifyResult result =
        withCharset(identified(refinedMatch(*match, index, probe, options)), probe, options);
    result.also = findAlso(lists, *match, file);
    return result;
  }
  if (builtin.identified) return identified(*builtin.record);

  if (file.doubtful != nullptr && !textBehindDoubtfulMagic(file, builtin, probe, options)) {
    return withCharset({IdentifyCode::doubtful, file.doubtful, file.doubtfulMissing}, probe,
                       options);
  }
  if (!options.textDetection) return {IdentifyCode::unknownFormat, nullptr};
  TextClass text = classifyTextLines(probe.textSample());
  if (text.newline == TextNewline::unknown) return identified(*text.record);
  return withCharset(identified(withTextKind(*text.record, index, probe, options)), probe, options,
                     text.newline);
}

// The format first, then, when an output shows it, what the format's bytes state: the detail
// stage looks only at a file whose format is known, and reads nothing for one that no output
// shows.
IdentifyResult identifyWith(const Lists& lists, const CatalogueIndex& index,
                            IdentifyBuffers& buffers, ByteSource& source,
                            const IdentifyOptions& options) {
  FileProbe probe(source, buffers);
  IdentifyResult result = decideFormat(lists, index, buffers, source, probe, options);
  bool namesFormat =
      result.code == IdentifyCode::identified || result.code == IdentifyCode::doubtful;
  if (options.detail && namesFormat && result.record != nullptr) {
    FileBytes bytes{probe.head(), probe.tail(), probe.fileSize(), source};
    const FormatDetailPlan* plan = index.details().find(*result.record);
    if (!appendDetail(*result.record, plan, bytes, probe, result.detail)) return cannotOpen();
  }
  return result;
}

}  // namespace

IdentifyResult identifyBytes(const CatalogueIndex& index, IdentifyBuffers& buffers,
                             ByteSource& source, const IdentifyOptions& options) {
  const FormatCatalogue& catalogue = index.catalogue();
  Lists lists{{catalogue.startList, AnchorList::start, &index.list(AnchorList::start)},
              {catalogue.endList, AnchorList::end, &index.list(AnchorList::end)},
              {catalogue.lastList, AnchorList::last, &index.list(AnchorList::last)}};
  return identifyWith(lists, index, buffers, source, options);
}

IdentifyResult identifyFile(const CatalogueIndex& index, IdentifyBuffers& buffers,
                            const std::string& path, const IdentifyOptions& options) {
  platform::Opened<platform::InputFile> file = platform::InputFile::open(path);
  if (!file) return cannotOpen(file.error);
  FileByteSource source(*file);
  return identifyBytes(index, buffers, source, options);
}

IdentifyResult identifyFileIn(const CatalogueIndex& index, IdentifyBuffers& buffers,
                              const platform::DirectoryHandle& directory, const std::string& name,
                              const IdentifyOptions& options) {
  platform::Opened<platform::InputFile> file = platform::InputFile::openAt(directory, name);
  if (!file) return cannotOpen(file.error);
  FileByteSource source(*file);
  return identifyBytes(index, buffers, source, options);
}

}  // namespace zeph
