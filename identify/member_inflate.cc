#include "identify/member_inflate.h"

// zlib is the one dependency identification has: a member's content is usually deflated, and
// only the first few KiB of it are ever inflated, so a well-tried inflater costs little and spares
// the program a decoder of its own for hostile input.
#include <zlib.h>

namespace zeph {

std::optional<std::string> inflatePrefix(std::span<const std::uint8_t> compressed,
                                         std::size_t limit) {
  z_stream stream{};
  // Negative window bits: a raw deflate stream, as ZIP stores it, without a zlib header.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
  std::string out(limit, '\0');
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&stream, Z_SYNC_FLUSH);
  std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  bool usable = status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR;
  if (!usable && produced == 0) return std::nullopt;
  out.resize(produced);
  return out;
}

}  // namespace zeph
