#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/format_record.h"
#include "formats/limits.h"

namespace zeph {

// A last-write time stamp as a Windows FILETIME: 100 ns ticks since 1601-01-01.
using FileTime = std::uint64_t;

// The three lists a format can be filed in.
enum class AnchorList { start, end, last };
inline constexpr std::size_t kAnchorListCount = 3;
static_assert(static_cast<std::size_t>(AnchorList::last) + 1 == kAnchorListCount);

// Where a list's entry sits in a table indexed by the list.
constexpr std::size_t listIndex(AnchorList list) {
  return static_cast<std::size_t>(list);
}

using FormatList = std::vector<std::unique_ptr<FormatRecord>>;

// The user-defined formats, their colour groups and the pattern files they came from. The
// pattern compiler or the datafile loader builds it; from then on it is only read, so any number
// of identifiers can share it.
class FormatCatalogue {
 public:
  // Holds the two default groups and nothing else.
  FormatCatalogue();
  FormatCatalogue(FormatCatalogue&&) = default;
  FormatCatalogue& operator=(FormatCatalogue&&) = default;
  FormatCatalogue(const FormatCatalogue&) = delete;
  FormatCatalogue& operator=(const FormatCatalogue&) = delete;

  // Files a record at the tail of one list; the list owns it from then on.
  void appendFormat(AnchorList list, std::unique_ptr<FormatRecord> record);

  std::optional<FileTime> findSourceFile(const std::string& name) const;
  void addSourceFile(const std::string& name, FileTime time);

  // Index of the group named `name` (cut to 31 bytes, compared without regard to ASCII case,
  // searched from the last entry down); an existing group keeps its attribute. Without a hit the
  // group is appended. Returns -1 when the table already holds 256 groups.
  int findOrAddGroup(std::string_view name, std::int16_t attribute);

  // The colour attribute of a group; group 0's when the group is not in the table.
  std::int16_t groupAttribute(std::size_t group) const;

  std::size_t formatCount() const { return startList.size() + endList.size() + lastList.size(); }
  FormatList& list(AnchorList which);
  const FormatList& list(AnchorList which) const;

  std::unordered_map<std::string, FileTime> sourceFiles;
  FormatList startList;
  FormatList endList;
  FormatList lastList;
  std::vector<FormatGroup> groups;
  // What the read buffers of an identifier must hold at least: the largest extents, rounded by
  // the compiler.
  std::uint32_t headBufferSize = 0;
  std::uint32_t tailBufferSize = 0;
};

// Group 0 (no name, neutral attribute 7) and group 1 ("Executables", attribute 10).
inline constexpr std::int16_t kDefaultGroupAttribute = 7;
inline constexpr std::int16_t kExecutablesGroupAttribute = 10;

}  // namespace zeph
