#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "identify/byte_source.h"
#include "identify/ole2_reader.h"

namespace zeph {

// Bounds of a stream's read, beside the directory's: a stream is read for at most `limit` bytes,
// through at most kMaxStreamChain sectors of any one chain. A short stream lies in the mini
// stream, whose own chain and the mini FAT's are walked each at most kMaxStreamChain sectors
// deep (64 KiB of mini stream with 512-byte sectors); each sector reached costs one read of its
// bytes and one of its FAT entry.
inline constexpr std::size_t kMaxStreamChain = 128;
// The most streams the container stage reads the start of in one file (the CompObj stream
// besides): content requirements on streams past them do not hold.
inline constexpr std::size_t kMaxStreamsRead = 8;

// The first `limit` bytes of the stream the root storage holds under `name` (its ASCII letters
// in either case), all of it when it is shorter; nothing when the root holds no such stream or
// its chain breaks before them.
std::optional<std::string> readOle2Stream(ByteSource& source, const Ole2Directory& directory,
                                          std::string_view name, std::size_t limit);

// What the root's "\1CompObj" stream names the file's object: the user type, the name a person
// is shown ("StarImpress 5.0"), and the clipboard format's name, empty when the stream gives a
// standard format's number or none.
struct Ole2UserType {
  std::string userType;
  std::string clipboardFormat;
};

// The most of a CompObj stream read: its header and both names, with room to spare.
inline constexpr std::size_t kMaxCompObjRead = 1024;

// The names of the file's CompObj stream; nothing when it has none or the stream is not one.
std::optional<Ole2UserType> readOle2UserType(ByteSource& source, const Ole2Directory& directory);

}  // namespace zeph
