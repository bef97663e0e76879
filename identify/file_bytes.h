#pragma once

#include <cstdint>
#include <span>

#include "identify/byte_source.h"

namespace zeph {

// A file's bytes as identification left them, for whatever looks at them once the format is
// known: the head and the tail it read (the file's last bytes; empty when no list needed them),
// the file's size, and the file itself for the few bounded reads beyond
// them. In a big-endian ELF file, three header fields of the head are turned to little-endian.
struct FileBytes {
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
  std::uint64_t size = 0;
  ByteSource& source;
};

}  // namespace zeph
