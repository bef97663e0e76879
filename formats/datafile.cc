#include "formats/datafile.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/byte_io.h"
#include "formats/container_requirement.h"
#include "formats/crc32c.h"
#include "formats/format_property.h"
#include "formats/mime_type.h"
#include "formats/record_checks.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zeph {

namespace {

// What a datafile's version says about the bytes after its header, oldest first: each holds the
// fields of the ones before it.
enum class Layout { plain, search, mime, containers, far, properties };

std::optional<Layout> layoutOfVersion(std::uint32_t version) {
  switch (version) {
    case kDatafileVersion:
      return Layout::plain;
    case kDatafileSearchVersion:
      return Layout::search;
    case kDatafileMimeVersion:
      return Layout::mime;
    case kDatafileContainerVersion:
      return Layout::containers;
    case kDatafileFarVersion:
      return Layout::far;
    case kDatafilePropertyVersion:
      return Layout::properties;
    default:
      return std::nullopt;
  }
}

std::uint32_t versionOfLayout(Layout layout) {
  switch (layout) {
    case Layout::plain:
      return kDatafileVersion;
    case Layout::search:
      return kDatafileSearchVersion;
    case Layout::mime:
      return kDatafileMimeVersion;
    case Layout::containers:
      return kDatafileContainerVersion;
    case Layout::far:
      return kDatafileFarVersion;
    case Layout::properties:
      break;
  }
  return kDatafilePropertyVersion;
}

bool hasMimeTypes(Layout layout) {
  return layout >= Layout::mime;
}
bool hasRequirements(Layout layout) {
  return layout >= Layout::containers;
}
bool hasProperties(Layout layout) {
  return layout >= Layout::properties;
}
bool hasWideHeads(Layout layout) {
  return layout >= Layout::far;
}
ExtentWidth extentWidth(Layout layout) {
  return hasWideHeads(layout) ? ExtentWidth::wide : ExtentWidth::narrow;
}

struct DatafileHeader {
  Layout layout = Layout::plain;
  std::uint32_t fileCount = 0;
  std::uint32_t headBufferSize = 0;
  std::uint32_t tailBufferSize = 0;
  std::uint32_t blockCount = 0;
  std::uint32_t sourceListSize = 0;
};

// Sizes beyond any possible extent would only make the buffers huge.
bool bufferSizesAllowed(const DatafileHeader& header) {
  std::uint32_t headLimit = hasWideHeads(header.layout) ? kMaxHeadBufferSize : kMaxNarrowBufferSize;
  return header.headBufferSize <= headLimit && header.tailBufferSize <= kMaxTailBufferSize;
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Only a file of this format and one of its versions counts; anything else is no datafile.
std::optional<DatafileHeader> readHeader(ByteReader& in) {
  std::array<std::uint8_t, kDatafileMagic.size()> magic{};
  in.bytes(magic);
  std::optional<Layout> layout = layoutOfVersion(in.u32());
  DatafileHeader header;
  header.fileCount = in.u32();
  header.headBufferSize = in.u32();
  header.tailBufferSize = in.u32();
  header.blockCount = in.u32();
  header.sourceListSize = in.u32();
  if (!in.ok() || !layout || !std::equal(magic.begin(), magic.end(), kDatafileMagic.begin())) {
    return std::nullopt;
  }
  header.layout = *layout;
  return header;
}

// What the header promises must be possible before anything past it is read: the source list
// holds between 10 and 264 bytes per entry, and the file has room for everything counted.
bool sizesExplained(const DatafileHeader& header, std::uint64_t fileSize) {
  std::uint64_t fileCount = header.fileCount;
  if (header.sourceListSize < fileCount * (kFileEntryOverhead + 1) ||
      header.sourceListSize > fileCount * (kFileEntryOverhead + kMaxFileNameLength)) {
    return false;
  }
  std::uint64_t least = kDatafileHeaderSize + std::uint64_t{header.sourceListSize} + 1 +
                        std::uint64_t{header.blockCount} * kBlockHeaderSize;
  return fileSize >= least && fileSize <= kMaxDatafileSize;
}

// The datafile's bytes, read only when its header is one of ours and the sizes it promises fit
// the file: a damaged or hostile file costs a 32-byte read, never its whole length.
std::optional<std::string> readPlausibleDatafile(std::optional<platform::InputFile> file) {
  if (!file || file->size() < kDatafileHeaderSize || file->size() > kMaxDatafileSize) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(file->size()), '\0');
  std::span<std::uint8_t> all(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  if (file->read(all.first(kDatafileHeaderSize)) != kDatafileHeaderSize) return std::nullopt;
  ByteReader headerBytes(all.first(kDatafileHeaderSize));
  std::optional<DatafileHeader> header = readHeader(headerBytes);
  if (!header || !sizesExplained(*header, file->size())) return std::nullopt;
  std::span<std::uint8_t> rest = all.subspan(kDatafileHeaderSize);
  if (file->read(rest) != rest.size() || file->readFailed()) return std::nullopt;
  return bytes;
}

// Ticks of a FILETIME in one second.
constexpr FileTime kTicksPerSecond = 10'000'000;

// The same time, or the same second with the fraction cut off: tar, dpkg and install steps copy a
// file's time to the whole second, and a datafile compiled before such a copy (or installed with
// it) must not be found stale by every run after it.
bool sameWriteTime(FileTime present, FileTime stored) {
  if (present == stored) return true;
  return present % kTicksPerSecond == 0 && present / kTicksPerSecond == stored / kTicksPerSecond;
}

// A listed file that is gone does not make the datafile stale: only one that exists with another
// time stamp (older or newer) does.
bool sourceFileUnchanged(const std::string& path, FileTime storedTime) {
  if (!platform::pathExists(path)) return true;
  std::optional<FileTime> presentTime = platform::lastWriteTime(path);
  return presentTime && sameWriteTime(*presentTime, storedTime);
}

// The entries must fill the list exactly, so a list that its size disagrees with is refused in
// both modes alike.
bool sourceFilesUnchanged(std::span<const std::uint8_t> sourceList, std::uint32_t fileCount,
                          const std::string& directory) {
  ByteReader in(sourceList);
  for (std::uint32_t entry = 0; entry < fileCount; ++entry) {
    std::size_t length = in.u8();
    if (!in.ok() || length == 0 || length + sizeof(FileTime) > in.remaining()) return false;
    std::string name(length, '\0');
    in.bytes({reinterpret_cast<std::uint8_t*>(name.data()), name.size()});
    FileTime storedTime = in.u32();
    storedTime |= FileTime{in.u32()} << 32;
    // A NUL would cut the path short and check some other file.
    if (!in.ok() || name.find('\0') != std::string::npos) return false;
    if (!sourceFileUnchanged(platform::inDirectory(directory, name), storedTime)) return false;
  }
  return in.remaining() == 0;
}

bool checkSourceList(ByteReader& in, const std::string& bytes, const DatafileHeader& header,
                     const std::string& directory, bool checkSources) {
  std::size_t start = in.position();
  in.skip(header.sourceListSize);
  if (!in.ok()) return false;
  if (!checkSources) return true;
  return sourceFilesUnchanged(asBytes(bytes).subspan(start, header.sourceListSize),
                              header.fileCount, directory);
}

// Reads the stored groups after the two defaults; the table is only replaced when all of it
// arrived intact.
bool readGroups(ByteReader& in, FormatCatalogue& catalogue) {
  std::size_t count = in.u8();
  if (!in.ok() || count > kMaxStoredGroups || count * kGroupSize > in.remaining()) return false;
  std::vector<FormatGroup>& groups = catalogue.groups;
  groups.resize(count + 2);
  for (std::size_t index = 2; index < groups.size(); ++index) {
    readGroup(in, groups[index]);
    if (boundedText(groups[index].name).size() == kGroupNameSize) return false;
  }
  return in.ok();
}

bool readPattern(ByteReader& in, PatternRecord& pattern, Layout layout) {
  pattern.offset = in.i32();
  std::uint16_t length = in.u16();
  std::uint8_t alternativeCount = in.u8();
  std::uint8_t flags = 0;
  if (layout != Layout::plain) {
    pattern.windowSpan = in.u16();
    flags = in.u8();
  }
  if (!in.ok() || length == 0 || alternativeCount == 0 || (flags & ~kPatternMasked) != 0) {
    return false;
  }
  bool masked = (flags & kPatternMasked) != 0;
  // Checked before allocating, so a claimed size never costs more memory than the file holds.
  std::size_t byteCount = std::size_t{length} * alternativeCount;
  if (byteCount * (masked ? 2 : 1) > in.remaining()) return false;
  pattern.body = PatternBody(length, alternativeCount, masked);
  in.bytes(pattern.body.bytes());
  in.bytes(pattern.body.mask());
  return in.ok();
}

std::unique_ptr<FormatRecord> readRecord(ByteReader& in, AnchorList list,
                                         const RecordLimits& limits, Layout layout) {
  auto record = std::make_unique<FormatRecord>("", "", 0);
  readRecordHeader(in, *record, extentWidth(layout));
  // A record without patterns is a text kind only; the record checks hold it to that.
  if (!in.ok() || record->patternCount > kMaxPatterns) return nullptr;
  for (int slot = 0; slot < record->patternCount; ++slot) {
    if (!readPattern(in, record->patterns[slot], layout)) return nullptr;
  }
  // The record checks then hold the MIME text to the form the compiler gives.
  if (hasMimeTypes(layout) && !readShortText(in, record->mime)) return nullptr;
  if (hasRequirements(layout) && !readRequirements(in, record->requirements)) return nullptr;
  if (hasProperties(layout) && !readProperties(in, record->properties)) return nullptr;
  record->inLastList = list == AnchorList::last;
  if (!recordViolation(*record, list, limits).empty()) return nullptr;
  return record;
}

// The tag of each list's block, indexed by the list.
constexpr auto kBlockTags = std::to_array({kStartBlockTag, kEndBlockTag, kLastBlockTag});
static_assert(kBlockTags.size() == kAnchorListCount, "one block tag per list");

std::optional<AnchorList> listOfTag(std::uint32_t tag) {
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    if (kBlockTags[listIndex(list)] == tag) return list;
  }
  return std::nullopt;
}

bool readBlock(ByteReader& in, FormatCatalogue& catalogue, const RecordLimits& limits,
               Layout layout) {
  std::optional<AnchorList> list = listOfTag(in.u32());
  std::uint32_t count = in.u32();
  if (!in.ok() || !list) return false;
  if (count > in.remaining() / kMinStoredRecordSize) return false;
  FormatList& records = catalogue.list(*list);
  records.reserve(records.size() + count);
  for (std::uint32_t index = 0; index < count; ++index) {
    std::unique_ptr<FormatRecord> record = readRecord(in, *list, limits, layout);
    if (!record) return false;
    records.push_back(std::move(record));
  }
  return true;
}

bool readBlocks(ByteReader& in, FormatCatalogue& catalogue, const DatafileHeader& header) {
  RecordLimits limits{header.headBufferSize, header.tailBufferSize, catalogue.groups.size()};
  for (std::uint32_t block = 0; block < header.blockCount; ++block) {
    if (!readBlock(in, catalogue, limits, header.layout)) return false;
  }
  return in.ok() && in.remaining() == 0;
}

void writeFileList(ByteWriter& out, const std::vector<std::pair<std::string, FileTime>>& files) {
  for (const auto& [fileName, time] : files) {
    out.u8(static_cast<std::uint8_t>(fileName.size()));
    out.text(fileName);
    out.u32(static_cast<std::uint32_t>(time));
    out.u32(static_cast<std::uint32_t>(time >> 32));
  }
}

void writeRecord(ByteWriter& out, const FormatRecord& record, Layout layout) {
  writeRecordHeader(out, record, extentWidth(layout));
  for (const PatternRecord& pattern : record.patternsInUse()) {
    out.i32(pattern.offset);
    out.u16(pattern.body.length());
    out.u8(pattern.body.alternativeCount());
    if (layout != Layout::plain) {
      out.u16(pattern.windowSpan);
      out.u8(pattern.body.masked() ? kPatternMasked : 0);
    }
    out.bytes(pattern.body.bytes());
    out.bytes(pattern.body.mask());
  }
  if (hasMimeTypes(layout)) writeShortText(out, record.mime);
  if (hasRequirements(layout)) writeRequirements(out, record.requirements);
  if (hasProperties(layout)) writeProperties(out, record.properties);
}

void writeBlock(ByteWriter& out, std::uint32_t tag, const FormatList& records, Layout layout) {
  if (records.empty()) return;
  out.u32(tag);
  out.u32(static_cast<std::uint32_t>(records.size()));
  for (const auto& record : records) writeRecord(out, *record, layout);
}

bool needsSearchEntries(const FormatRecord& record) {
  for (const PatternRecord& pattern : record.patternsInUse()) {
    if (pattern.searched() || pattern.body.masked()) return true;
  }
  return false;
}

// The oldest layout that holds the record.
Layout layoutForRecord(const FormatRecord& record) {
  if (!record.properties.empty()) return Layout::properties;
  if (record.headExtent >= kMaxNarrowBufferSize) return Layout::far;
  if (!record.requirements.empty()) return Layout::containers;
  if (!record.mime.empty()) return Layout::mime;
  if (needsSearchEntries(record)) return Layout::search;
  return Layout::plain;
}

// The oldest layout that holds the whole catalogue, so that a catalogue using none of the newer
// fields keeps its bytes. The head buffer's size counts by itself: a compile that started from a
// far datafile's sizes keeps them.
Layout layoutFor(const FormatCatalogue& catalogue) {
  Layout layout = catalogue.headBufferSize > kMaxNarrowBufferSize ? Layout::far : Layout::plain;
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      layout = std::max(layout, layoutForRecord(*record));
    }
  }
  return layout;
}

// Whether every record's MIME type, requirements and properties are ones the layout can store and
// the loader would accept.
bool recordFieldsStorable(const FormatCatalogue& catalogue) {
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      if (!record->mime.empty() && !isCanonicalMimeType(record->mime)) return false;
      if (!requirementsViolation(record->requirements).empty()) return false;
      if (!propertiesViolation(record->properties).empty()) return false;
    }
  }
  return true;
}

// The bytes of a datafile that its layout vouches for: all of an older one, and for the newer
// layout everything before the checksum, provided the checksum agrees. Nothing of a damaged file
// is looked at beyond its magic and version.
std::optional<std::span<const std::uint8_t>> vouchedBytes(std::span<const std::uint8_t> file,
                                                          const DatafileHeader& header) {
  if (header.layout == Layout::plain) return file;
  if (file.size() < kDatafileHeaderSize + kChecksumSize) return std::nullopt;
  std::span<const std::uint8_t> content = file.first(file.size() - kChecksumSize);
  if (crc32c(content) != loadU32(file.data() + content.size())) return std::nullopt;
  return content;
}

DatafileLoad keptSizes(const DatafileHeader& header) {
  return {std::nullopt, header.headBufferSize, header.tailBufferSize};
}

}  // namespace

DatafileLoad loadDatafile(const std::string& directory, const std::string& name,
                          bool checkSources) {
  return loadDatafile(platform::InputFile::open(platform::inDirectory(directory, name)).handle,
                      directory, checkSources);
}

DatafileLoad loadDatafile(std::optional<platform::InputFile> file, const std::string& directory,
                          bool checkSources) {
  DatafileLoad load;
  std::optional<std::string> bytes = readPlausibleDatafile(std::move(file));
  if (!bytes) return load;
  ByteReader headerReader(asBytes(*bytes));
  std::optional<DatafileHeader> header = readHeader(headerReader);
  if (!header) return load;
  std::optional<std::span<const std::uint8_t>> content = vouchedBytes(asBytes(*bytes), *header);
  if (!content) return load;
  ByteReader in(*content);
  in.skip(kDatafileHeaderSize);
  // The compiler, which starts from the sizes handed on here when the datafile turns out stale,
  // must never see sizes its layout cannot have.
  if (!bufferSizesAllowed(*header)) return load;
  if (!checkSourceList(in, *bytes, *header, directory, checkSources)) return keptSizes(*header);
  FormatCatalogue catalogue;
  if (!readGroups(in, catalogue)) return keptSizes(*header);
  if (!readBlocks(in, catalogue, *header)) return load;
  catalogue.headBufferSize = header->headBufferSize;
  catalogue.tailBufferSize = header->tailBufferSize;
  load.catalogue = std::move(catalogue);
  return load;
}

bool saveDatafile(const FormatCatalogue& catalogue, const std::string& directory,
                  const std::string& name, platform::UnfinishedFiles* unfinished) {
  std::optional<std::string> bytes = encodeDatafile(catalogue);
  return bytes &&
         platform::writeFileAtomically(platform::inDirectory(directory, name), *bytes, unfinished);
}

std::optional<std::string> encodeDatafile(const FormatCatalogue& catalogue) {
  // Sorted so that the same catalogue always gives the same bytes.
  std::vector<std::pair<std::string, FileTime>> files(catalogue.sourceFiles.begin(),
                                                      catalogue.sourceFiles.end());
  std::sort(files.begin(), files.end());
  std::size_t sourceListSize = 0;
  for (const auto& file : files) {
    // Such a name could not be stored, or not be checked again when the datafile is loaded.
    if (file.first.empty() || file.first.size() > kMaxFileNameLength ||
        file.first.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    sourceListSize += kFileEntryOverhead + file.first.size();
  }
  if (catalogue.groups.size() < 2 || catalogue.groups.size() > kMaxGroups) return std::nullopt;
  if (!recordFieldsStorable(catalogue)) return std::nullopt;
  std::uint32_t blockCount =
      !catalogue.startList.empty() + !catalogue.endList.empty() + !catalogue.lastList.empty();

  Layout layout = layoutFor(catalogue);
  ByteWriter out;
  out.text({kDatafileMagic.data(), kDatafileMagic.size()});
  out.u32(versionOfLayout(layout));
  out.u32(static_cast<std::uint32_t>(files.size()));
  out.u32(catalogue.headBufferSize);
  out.u32(catalogue.tailBufferSize);
  out.u32(blockCount);
  out.u32(static_cast<std::uint32_t>(sourceListSize));
  writeFileList(out, files);
  out.u8(static_cast<std::uint8_t>(catalogue.groups.size() - 2));
  for (std::size_t index = 2; index < catalogue.groups.size(); ++index) {
    writeGroup(out, catalogue.groups[index]);
  }
  writeBlock(out, kStartBlockTag, catalogue.startList, layout);
  writeBlock(out, kEndBlockTag, catalogue.endList, layout);
  writeBlock(out, kLastBlockTag, catalogue.lastList, layout);
  if (layout != Layout::plain) out.u32(crc32c(asBytes(out.data())));
  return out.data();
}

}  // namespace zeph
