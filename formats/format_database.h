#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/format_record.h"

namespace zeph {

// A last-write time stamp as a Windows FILETIME: 100 ns ticks since 1601-01-01.
using FileTime = std::uint64_t;

inline constexpr std::size_t kMaxGroups = 256;
inline constexpr std::uint32_t kMinHeadBufferSize = 128;
inline constexpr std::uint32_t kMinTailBufferSize = 32;

// The three lists a format can be filed in.
enum class AnchorList { start, end, last };

// One open pattern file of the compiler's "#include" nesting.
struct IncludeFrame {
  std::string name;
  int lineNumber = 0;
  std::unique_ptr<std::istream> stream;
};

// The one in-memory set of user-defined formats, the group table, the pattern files they came
// from and the two read buffers every identification reuses. Members are public: the compiler,
// the datafile and the identification each own the operations that fill or read them.
class FormatDatabase {
 public:
  FormatDatabase();
  FormatDatabase(const FormatDatabase&) = delete;
  FormatDatabase& operator=(const FormatDatabase&) = delete;

  // Destroys every record, forgets the source files, restores the two default groups, zeroes the
  // diagnostics counts and frees both buffers. Leaves the compiler's state, `directory`,
  // `diagnostics` and `textDetection` alone.
  void reset();

  // Files a record at the tail of one list; the list owns it from then on.
  void appendFormat(AnchorList list, std::unique_ptr<FormatRecord> record);

  std::optional<FileTime> findSourceFile(const std::string& name) const;
  void addSourceFile(const std::string& name, FileTime time);

  // Index of the group named `name` (cut to 31 bytes, compared without regard to ASCII case,
  // searched from the last entry down); an existing group keeps its attribute. Without a hit the
  // group is appended. Returns -1 when the table already holds 256 groups.
  int findOrAddGroup(std::string_view name, std::int16_t attribute);

  // Sizes of 0 (and anything below the minimums the header analysis relies on) become 128 and
  // 32; both buffers are then allocated anew with exactly those sizes.
  void prepareBuffers();

  std::size_t formatCount() const { return startList.size() + endList.size() + lastList.size(); }
  std::vector<std::unique_ptr<FormatRecord>>& list(AnchorList which);
  const std::vector<std::unique_ptr<FormatRecord>>& list(AnchorList which) const;

  std::unordered_map<std::string, FileTime> sourceFiles;
  std::vector<IncludeFrame> includeStack;
  bool inLastSection = false;
  std::ostream* diagnostics = nullptr;
  std::uint32_t errorCount = 0;
  std::uint32_t warningCount = 0;
  std::uint32_t currentGroup = 0;
  std::vector<std::unique_ptr<FormatRecord>> startList;
  std::vector<std::unique_ptr<FormatRecord>> endList;
  std::vector<std::unique_ptr<FormatRecord>> lastList;
  std::vector<FormatGroup> groups;
  std::string directory;
  std::vector<std::uint8_t> headBuffer;
  std::vector<std::uint8_t> tailBuffer;
  std::uint32_t headBufferSize = 0;
  std::uint32_t tailBufferSize = 0;
  bool textDetection = true;
};

// Group 0 (no name, neutral attribute 7) and group 1 ("Executables", attribute 10).
inline constexpr std::int16_t kDefaultGroupAttribute = 7;
inline constexpr std::int16_t kExecutablesGroupAttribute = 10;

}  // namespace zeph
