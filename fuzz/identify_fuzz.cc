// Identifies each input from memory, with a catalogue holding pattern formats of every kind
// (start- and end-anchored, the last list, alternatives, optional patterns, and a pattern reaching
// past the end of the file, search windows from either end and wildcards), under two buffer
// sizings, and with no formats and no text detection. The one-pass search of the catalogue must
// agree with a direct search of each window. The same bytes are also identified as a file that
// claims more bytes than it delivers, or whose read fails at some position: the result must still
// be a valid one, and "cannot open" whenever a read failed. The input's last four bytes choose
// how (see ShortSource); the rest is the file. Last, the input arrives as a stream, in pieces
// whose size its first byte chooses, kept as standard input's pipe keeps it (the head and tail
// buffers' bytes): every byte read from it must be the input's, the file never "cannot be
// opened", and when the input was kept whole the result is the one from memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_file.h"
#include "identify/pattern_matcher.h"
#include "identify/search_scan.h"
#include "identify/stream_byte_source.h"
#include "identify/structure_check.h"
#include "support/format_fixtures.h"

namespace zeph {
namespace {

// A format compiled from property lines, for windows and wildcards.
void addCompiled(FormatCatalogue& catalogue, AnchorList list, std::string_view name,
                 const std::vector<std::string>& lines) {
  auto format = testing::compiledFormat(name, ".s", lines);
  format->inLastList = list == AnchorList::last;
  testing::addFormat(catalogue, list, std::move(format));
}

void addFormat(FormatCatalogue& catalogue, AnchorList list, std::string_view name,
               const std::vector<testing::PatternSpec>& patterns, int optionalCount) {
  testing::addFormat(catalogue, list, testing::makeFormat(name, patterns, optionalCount));
}

void addSearchFormats(FormatCatalogue& catalogue) {
  addCompiled(catalogue, AnchorList::start, "Pdf", {"1..300:5 = \"%PDF-\"", "0..40:2 = 0A ??"});
  addCompiled(catalogue, AnchorList::start, "Wild", {"0..20:4 = ?? 45 ?? 46 | 47 48 ??+"});
  addCompiled(catalogue, AnchorList::end, "Eof", {"-60..-5:5 = \"%%EOF\"", "-3..-1:1 = 0A"});
  addCompiled(catalogue, AnchorList::last, "Svg",
              {"0..200:4 = \"<svg\"", "-20..-6:6 = \"</svg>\""});
}

void addFormats(FormatCatalogue& catalogue) {
  using namespace std::string_literals;
  addSearchFormats(catalogue);
  addFormat(catalogue, AnchorList::start, "Zip", {{0, {"PK\3\4"s, "PK\5\6"s}}, {6, {"\0"s}}}, 1);
  addFormat(catalogue, AnchorList::start, "Gif", {{0, {"GIF87a"s, "GIF89a"s}}}, 0);
  addFormat(catalogue, AnchorList::start, "Deep", {{300, {"DEEP"s}}}, 0);
  // A signature a sector in, whose lead is searched for an also format, and one past 64 KiB.
  addFormat(catalogue, AnchorList::start, "Layered", {{600, {"CD01"s}}}, 0);
  addFormat(catalogue, AnchorList::start, "Superblock", {{65600, {"_BHRfS_M"s}}}, 0);
  addFormat(catalogue, AnchorList::end, "Trailer", {{0, {"T"s}}, {-4, {"TEND"s}}}, 1);
  addFormat(catalogue, AnchorList::end, "Overhang", {{-2, {"ab\0\0"s}}}, 0);
  addFormat(catalogue, AnchorList::end, "Far end", {{-200, {"FAR"s}}, {-1, {"!"s}}}, 1);
  addFormat(catalogue, AnchorList::last, "Mixed",
            {{0, {"M"s, "Z"s}}, {1, {"Z"s}}, {-1, {"\n"s}}, {2, {"\x90\x90"s}}}, 2);
  addFormat(catalogue, AnchorList::last, "Any MZ", {{0, {"MZ"s}}, {0x3C, {"\x80"s}}}, 1);
  addFormat(catalogue, AnchorList::last, "Boot sector", {{510, {"\x55\xAA"s}}}, 0);
}

// A catalogue with its index and buffers of its own.
struct Identifier {
  explicit Identifier(FormatCatalogue formats)
      : catalogue(std::move(formats)), index(catalogue), buffers(catalogue) {}

  IdentifyResult identify(std::span<const std::uint8_t> bytes, const IdentifyOptions& options) {
    MemoryByteSource source(bytes);
    return identifyBytes(index, buffers, source, options);
  }
  IdentifyResult identify(ByteSource& source, const IdentifyOptions& options) {
    return identifyBytes(index, buffers, source, options);
  }

  FormatCatalogue catalogue;
  CatalogueIndex index;
  IdentifyBuffers buffers;
};

FormatCatalogue withFormats(bool roomy) {
  FormatCatalogue catalogue;
  addFormats(catalogue);
  if (!roomy) {
    catalogue.headBufferSize = 0;  // below what the formats need: they must simply not match
    catalogue.tailBufferSize = 0;
  }
  return catalogue;
}

struct Setup {
  Identifier compact{withFormats(false)};
  Identifier roomy{withFormats(true)};
  Identifier plain{FormatCatalogue()};
};

// A record comes exactly with the codes that name a format, and bytes in memory always open.
void checkResult(const IdentifyResult& result) {
  bool namesFormat =
      result.code == IdentifyCode::identified || result.code == IdentifyCode::doubtful;
  if (result.code == IdentifyCode::cannotOpen || namesFormat != (result.record != nullptr)) {
    __builtin_trap();
  }
  // An also format goes with an identified format only, is another format, and reads no tail.
  if (result.also != nullptr &&
      (result.code != IdentifyCode::identified || result.also == result.record ||
       result.also->tailExtent != 0 || result.also->headExtent > result.record->headExtent)) {
    __builtin_trap();
  }
}

// A file that shrank or fails under the identifier: it claims `claimed` bytes, delivers only the
// bytes it holds, and a read that covers `failAt` fails.
class ShortSource final : public ByteSource {
 public:
  ShortSource(std::span<const std::uint8_t> bytes, std::uint64_t claimed,
              std::optional<std::uint64_t> failAt)
      : bytes_(bytes), claimed_(claimed), failAt_(failAt) {}

  std::uint64_t size() const override { return claimed_; }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    if (failAt_ && position <= *failAt_ && *failAt_ - position < buffer.size()) {
      failed_ = true;
      return std::nullopt;
    }
    if (position >= bytes_.size()) return 0;
    std::size_t count = std::min<std::size_t>(buffer.size(), bytes_.size() - position);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    return count;
  }
  bool failed() const { return failed_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t claimed_;
  std::optional<std::uint64_t> failAt_;
  bool failed_ = false;
};

// The last four bytes: a mode byte, then a 24-bit value. Mode bits 0-1: the size claimed beyond
// the bytes held (none, the value, the value times 64 Ki); bit 2: a read fails at the value
// (modulo the claimed size, plus one).
ShortSource shortSourceOf(std::span<const std::uint8_t> input) {
  std::span<const std::uint8_t> bytes = input.first(input.size() - 4);
  std::span<const std::uint8_t> tail = input.last(4);
  std::uint8_t mode = tail[0];
  std::uint64_t value = tail[1] | (tail[2] << 8) | (std::uint64_t{tail[3]} << 16);
  static constexpr std::uint64_t kScale[] = {0, 1, 65536, 65536};
  std::uint64_t claimed = bytes.size() + value * kScale[mode & 3];
  std::optional<std::uint64_t> failAt;
  if (mode & 4) failAt = value % (claimed + 1);
  return ShortSource(bytes, claimed, failAt);
}

void checkShortResult(const IdentifyResult& result, const ShortSource& source) {
  bool namesFormat =
      result.code == IdentifyCode::identified || result.code == IdentifyCode::doubtful;
  bool valid = namesFormat || result.code == IdentifyCode::cannotOpen ||
               result.code == IdentifyCode::unknownFormat;
  if (!valid || namesFormat != (result.record != nullptr)) __builtin_trap();
  if (source.failed() && result.code != IdentifyCode::cannotOpen) __builtin_trap();
}

// A stream kept in the identifier's buffer sizes, whose every read is checked against the bytes.
class CheckedStream final : public ByteSource {
 public:
  CheckedStream(std::span<const std::uint8_t> bytes, const IdentifyBuffers& buffers)
      : bytes_(bytes), stream_(buffers.head.size(), buffers.tail.size()) {
    std::size_t piece = bytes.empty() ? 1 : 1 + bytes[0] % 97;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      stream_.append(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    }
    keptWhole_ = bytes.size() <= buffers.head.size() + buffers.tail.size();
  }

  std::uint64_t size() const override { return stream_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    std::optional<std::size_t> got = stream_.readAt(position, buffer);
    if (!got || *got == 0) return got;
    if (*got > buffer.size() || position + *got > bytes_.size() ||
        !std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(position))) {
      __builtin_trap();
    }
    return got;
  }
  bool holds(std::uint64_t position, std::uint64_t length) const override {
    return stream_.holds(position, length);
  }
  bool keptWhole() const { return keptWhole_; }

 private:
  std::span<const std::uint8_t> bytes_;
  StreamByteSource stream_;
  bool keptWhole_ = false;
};

IdentifyOptions withDetail() {
  IdentifyOptions options;
  options.detail = true;
  return options;
}

// The detail reads further into the file, and only once the result is known: it never changes
// the result, is made only when asked for, and names each field.
void checkDetail(Identifier& identifier, std::span<const std::uint8_t> bytes) {
  IdentifyResult plain = identifier.identify(bytes, {});
  IdentifyResult detailed = identifier.identify(bytes, withDetail());
  if (plain.code != detailed.code || plain.record != detailed.record || !plain.detail.empty()) {
    __builtin_trap();
  }
  for (const DetailField& field : detailed.detail) {
    if (field.key.empty()) __builtin_trap();
  }
}

void checkStreamResult(Identifier& identifier, std::span<const std::uint8_t> bytes) {
  CheckedStream stream(bytes, identifier.buffers);
  // The detail's reads go through the stream's checks too.
  IdentifyResult streamed = identifier.identify(stream, withDetail());
  checkResult(streamed);
  if (!stream.keptWhole()) return;
  IdentifyResult whole = identifier.identify(bytes, {});
  if (streamed.code != whole.code || streamed.record != whole.record) __builtin_trap();
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// The scan's outcomes against a direct search, over the bytes an identifier would hold.
void checkSearch(const FormatCatalogue& catalogue, const SearchIndex& index, SearchScan& scan,
                 std::span<const std::uint8_t> bytes) {
  auto head = bytes.first(std::min<std::size_t>(bytes.size(), catalogue.headBufferSize));
  auto tail = bytes.last(std::min<std::size_t>(bytes.size(), catalogue.tailBufferSize));
  scan.start(index);
  for (SearchPass pass : {SearchPass::leading, SearchPass::later}) {
    scan.make(pass, SearchEnd::head, head);
    scan.make(pass, SearchEnd::tail, tail);
  }
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (std::size_t position = 0; position < catalogue.list(list).size(); ++position) {
      const FormatRecord& format = *catalogue.list(list)[position];
      if (matchFormat(format, head, tail, scan.outcomes(list, position)) !=
          matchFormat(format, head, tail)) {
        __builtin_trap();
      }
    }
  }
}

}  // namespace
}  // namespace zeph

namespace zeph {

// The structure checks read bytes in memory to a verdict; from a source whose read fails they
// give none, and only then.
void checkStructures(std::span<const std::uint8_t> bytes) {
  for (StructureCheck check : {StructureCheck::adtsStream, StructureCheck::derRsaPrivateKey,
                               StructureCheck::derDsaPrivateKey, StructureCheck::zlibStream}) {
    MemoryByteSource memory(bytes);
    if (!structureHolds(check, memory)) __builtin_trap();
    if (bytes.size() < 4) continue;
    ShortSource source = shortSourceOf(bytes);
    bool told = structureHolds(check, source).has_value();
    if (told == source.failed()) __builtin_trap();
  }
}

}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zeph::Setup setup;
  static const zeph::SearchIndex index(setup.roomy.catalogue);
  static zeph::SearchScan scan;
  std::span<const std::uint8_t> bytes(data, size);
  zeph::checkSearch(setup.roomy.catalogue, index, scan, bytes);
  zeph::checkStructures(bytes);
  zeph::checkResult(setup.compact.identify(bytes, {}));
  zeph::checkResult(setup.roomy.identify(bytes, {}));
  zeph::checkResult(setup.plain.identify(bytes, {false}));
  zeph::checkDetail(setup.plain, bytes);
  zeph::checkDetail(setup.roomy, bytes);
  zeph::checkStreamResult(setup.compact, bytes);
  zeph::checkStreamResult(setup.roomy, bytes);
  if (size < 4) return 0;
  for (zeph::Identifier* identifier : {&setup.roomy, &setup.plain}) {
    zeph::ShortSource source = zeph::shortSourceOf(bytes);
    zeph::checkShortResult(identifier->identify(source, zeph::withDetail()), source);
  }
  return 0;
}
