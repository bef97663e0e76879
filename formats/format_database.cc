/*
 * Holds the one mutable set of formats, groups, source files and read buffers that the compiler,
 * the datafile loader and identification share. The constructor calls reset, so a fresh database
 * and a reset one start in the same state, with only the two default groups. Records are filed
 * into three owned lists chosen by AnchorList. prepareBuffers sizes the two read buffers from the
 * extents recorded while loading, raised to the minimums.
 */
#include "formats/format_database.h"

#include <algorithm>

#include "platform/text.h"

namespace zeph {

namespace {

// Only the map's starting bucket count; it grows past it.
constexpr std::size_t kSourceFileBuckets = 127;

}  // namespace

FormatDatabase::FormatDatabase() : sourceFiles(kSourceFileBuckets) {
  reset();
}

void FormatDatabase::reset() {
  startList.clear();
  endList.clear();
  lastList.clear();
  sourceFiles.clear();
  // The group table is rebuilt from scratch so the defaults are again indices 0 and 1, whatever
  // was added before.
  groups.clear();
  groups.reserve(16);
  groups.emplace_back("", kDefaultGroupAttribute);
  groups.emplace_back("Executables", kExecutablesGroupAttribute);
  errorCount = 0;
  warningCount = 0;
  headBufferSize = 0;
  tailBufferSize = 0;
  // Both buffers are emptied here; prepareBuffers gives them their sizes again.
  headBuffer = {};
  tailBuffer = {};
}

void FormatDatabase::appendFormat(AnchorList which, std::unique_ptr<FormatRecord> record) {
  list(which).push_back(std::move(record));
}

std::vector<std::unique_ptr<FormatRecord>>& FormatDatabase::list(AnchorList which) {
  // Any value but start and end, including one outside the enum, yields lastList.
  switch (which) {
    case AnchorList::start:
      return startList;
    case AnchorList::end:
      return endList;
    case AnchorList::last:
      break;
  }
  return lastList;
}

const std::vector<std::unique_ptr<FormatRecord>>& FormatDatabase::list(AnchorList which) const {
  return const_cast<FormatDatabase*>(this)->list(which);
}

std::optional<FileTime> FormatDatabase::findSourceFile(const std::string& name) const {
  auto found = sourceFiles.find(name);
  if (found == sourceFiles.end()) return std::nullopt;
  return found->second;
}

void FormatDatabase::addSourceFile(const std::string& name, FileTime time) {
  sourceFiles.insert_or_assign(name, time);
}

int FormatDatabase::findOrAddGroup(std::string_view name, std::int16_t attribute) {
  FormatGroup candidate(name, attribute);
  // Searching from the last entry down; the first case-insensitive match wins and keeps its old
  // attribute.
  for (std::size_t index = groups.size(); index-- > 0;) {
    if (platform::equalsIgnoringAsciiCase(groups[index].nameText(), candidate.nameText())) {
      return static_cast<int>(index);
    }
  }
  // At 256 groups nothing is added and the caller gets -1.
  if (groups.size() >= kMaxGroups) return -1;
  groups.push_back(candidate);
  return static_cast<int>(groups.size() - 1);
}

void FormatDatabase::prepareBuffers() {
  // Sizes below the minimums are raised and kept raised: a head size of 0 becomes 128, one of 300
  // stays 300, so a second call changes nothing.
  headBufferSize = std::max(headBufferSize, kMinHeadBufferSize);
  tailBufferSize = std::max(tailBufferSize, kMinTailBufferSize);
  // assign makes each buffer exactly its recorded size with every byte zero.
  headBuffer.assign(headBufferSize, 0);
  tailBuffer.assign(tailBufferSize, 0);
}

}  // namespace zeph
