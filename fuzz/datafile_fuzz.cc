// Loads arbitrary bytes as a datafile. The loader must never crash or trip a sanitizer, and
// whenever it accepts a file the catalogue must satisfy every invariant the identification relies
// on; when it refuses one, it hands on no buffer size beyond the limit.
//
// Input: an optional first byte of flags, then the data.
//   bit 0  load without the pattern-file check
//   bit 1  the data is the whole file; otherwise it is XOR-ed onto a valid datafile built at
//          start-up (bytes past its end are appended), so the empty input is a valid datafile and
//          small inputs explore damaged but nearly valid ones
//   bit 2  (XOR mode) cut the result to the length of the data
//   bit 3  (XOR mode) start from a datafile in the search layout (windows and wildcards)
//   bit 4  make the trailing checksum right again, so damage reaches the checks behind it
//   bit 5  (XOR mode) start from a datafile in the property layout (properties beside MIME types,
//          requirements and a far extent); before bit 3

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "formats/datafile.h"
#include "patterns/property_line.h"
#include "platform/files.h"
#include "support/catalogue_invariants.h"
#include "support/temp_dir.h"

namespace {

using namespace zeph;

constexpr char kDatafileName[] = "zeph.ptt";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "datafile_fuzz: %s\n", why.c_str());
  std::abort();
}

std::unique_ptr<FormatRecord> seedRecord(const char* name, std::uint8_t group, std::int32_t offset,
                                         const std::string& alternatives, std::uint16_t length) {
  auto record = std::make_unique<FormatRecord>(name, ".x", group);
  PatternRecord& pattern = record->patterns[0];
  pattern.offset = offset;
  pattern.body = PatternBody(length, static_cast<std::uint8_t>(alternatives.size() / length));
  std::copy(alternatives.begin(), alternatives.end(), pattern.body.bytes().begin());
  record->patternCount = 1;
  if (offset >= 0) record->headExtent = static_cast<std::uint32_t>(offset + length);
  if (offset < 0) record->tailExtent = static_cast<std::uint16_t>(-offset);
  return record;
}

class Workspace {
 public:
  Workspace() {
    directory_.write("main.pat", "Foo\n");
    seed_ = buildSeed();
    searchSeed_ = buildSearchSeed();
    propertySeed_ = buildPropertySeed();
    if (seed_.empty() || searchSeed_.empty() || propertySeed_.empty()) {
      fail("could not build the seed datafiles");
    }
  }

  std::string directory() const { return directory_.path() + "/"; }
  const std::string& seed() const { return seed_; }
  const std::string& searchSeed() const { return searchSeed_; }
  const std::string& propertySeed() const { return propertySeed_; }
  void write(const std::string& name, const std::string& bytes) const {
    directory_.write(name, bytes);
  }
  std::string read(const std::string& name) const {
    return testing::readFile(directory_.pathOf(name));
  }

 private:
  std::string buildSeed() const {
    FormatCatalogue catalogue;
    catalogue.findOrAddGroup("Images", 14);
    catalogue.findOrAddGroup("Archives", 12);
    catalogue.addSourceFile("main.pat",
                            platform::lastWriteTime(directory() + "main.pat").value_or(0));
    catalogue.addSourceFile("gone.pat", 1);
    catalogue.appendFormat(AnchorList::start, seedRecord("Gif", 2, 0, "GIF87aGIF89a", 6));
    catalogue.appendFormat(AnchorList::start, seedRecord("Far", 0, 300, "x", 1));
    catalogue.appendFormat(AnchorList::end, seedRecord("Trailer", 3, -8, "ENDEND", 3));
    auto last = seedRecord("Late", 1, 2, "PK", 2);
    last->inLastList = true;
    catalogue.appendFormat(AnchorList::last, std::move(last));
    catalogue.headBufferSize = 512;
    catalogue.tailBufferSize = 32;
    if (!saveDatafile(catalogue, directory(), kDatafileName)) return {};
    return read(kDatafileName);
  }

  static std::unique_ptr<FormatRecord> compiled(const char* name,
                                                std::initializer_list<const char*> lines) {
    auto record = std::make_unique<FormatRecord>(name, ".s", 2);
    for (const char* line : lines) parsePropertyLine(*record, line);
    return record;
  }

  // Windows from either end and wildcards, in every list.
  std::string buildSearchSeed() const {
    FormatCatalogue catalogue;
    catalogue.findOrAddGroup("Documents", 14);
    catalogue.appendFormat(AnchorList::start,
                           compiled("Pdf", {"0..100:5 = \"%PDF-\"", "2:2 = 41 ?? | ?? 42"}));
    catalogue.appendFormat(AnchorList::end, compiled("Eof", {"-40..-5:5 = \"%%EOF\"", "0:1 = 25"}));
    auto last = compiled("Late", {"3..9:3 = 3C ?? 3E", "-9..-1:1 = 0A"});
    last->inLastList = true;
    catalogue.appendFormat(AnchorList::last, std::move(last));
    catalogue.headBufferSize = 128;
    catalogue.tailBufferSize = 64;
    if (!saveDatafile(catalogue, directory(), kDatafileName)) return {};
    return read(kDatafileName);
  }

  // Properties of optional tags this program does not know (so that they load), an empty value
  // and one that is not text, in every list, after MIME types and requirements and in a record
  // whose head reaches past 64 KiB; detail fields and a detail reader, whose value has a form of
  // its own that the loader checks.
  std::string buildPropertySeed() const {
    FormatCatalogue catalogue;
    catalogue.findOrAddGroup("Documents", 14);
    auto docx = compiled("Docx", {"0:4 = \"PK\" 03 04", "mime = application/x-docx",
                                  "zip_member = \"word/\" 0..9:\"ab\""});
    docx->properties.set(0x0001, "Word document");
    docx->properties.set(0x0102, std::string("\x00\xFF\x10", 3));
    catalogue.appendFormat(AnchorList::start, std::move(docx));
    auto far = compiled("Btrfs", {"65600:8 = \"_BHRfS_M\""});
    far->properties.set(0x7FFF, "");
    catalogue.appendFormat(AnchorList::start, std::move(far));
    auto end = compiled("Eof", {"-40..-5:5 = \"%%EOF\"", "detail = pdf",
                                "detail version = text@-12:3 {1.4: old, *: *}",
                                "detail size = u32be@4 >> 4 & 0xFF - 1 in 1..200 {7: seven}"});
    end->properties.setNumber(0x0002, 7);
    catalogue.appendFormat(AnchorList::end, std::move(end));
    auto last = compiled("Late", {"3..9:3 = 3C ?? 3E"});
    last->inLastList = true;
    last->properties.set(0x0001, "late");
    catalogue.appendFormat(AnchorList::last, std::move(last));
    catalogue.headBufferSize = 131072;
    catalogue.tailBufferSize = 64;
    if (!saveDatafile(catalogue, directory(), kDatafileName)) return {};
    return read(kDatafileName);
  }

  testing::TempDir directory_;
  std::string seed_;
  std::string searchSeed_;
  std::string propertySeed_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

std::string datafileBytes(const std::uint8_t* data, std::size_t size) {
  std::uint8_t flags = size > 0 ? data[0] : 0;
  std::string body(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                   size > 0 ? size - 1 : 0);
  std::string bytes = body;
  if ((flags & 2) == 0) {
    bytes = (flags & 32)  ? workspace().propertySeed()
            : (flags & 8) ? workspace().searchSeed()
                          : workspace().seed();
    if (body.size() > bytes.size()) bytes.resize(body.size(), '\0');
    for (std::size_t index = 0; index < body.size(); ++index) bytes[index] ^= body[index];
    if (flags & 4) bytes.resize(body.size());
  }
  if ((flags & 16) && bytes.size() >= kChecksumSize) {
    bytes.resize(bytes.size() - kChecksumSize);
    ByteWriter checksum;
    checksum.u32(crc32c({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    bytes += checksum.data();
  }
  return bytes;
}

void checkAccepted(const FormatCatalogue& catalogue) {
  std::string problem = findInvariantViolation(catalogue);
  if (!problem.empty()) fail("accepted a catalogue that breaks an invariant: " + problem);
  if (!catalogue.sourceFiles.empty()) fail("source files kept after a load");
  if (catalogue.headBufferSize > kMaxHeadBufferSize ||
      catalogue.tailBufferSize > kMaxTailBufferSize) {
    fail("buffer size above the limit");
  }
  // What was accepted must survive its own round trip unchanged.
  const std::string directory = workspace().directory();
  if (!saveDatafile(catalogue, directory, "again.ptt"))
    fail("could not save an accepted catalogue");
  DatafileLoad reloaded = loadDatafile(directory, "again.ptt", true);
  if (!reloaded.catalogue) fail("a saved catalogue did not load");
  if (!saveDatafile(*reloaded.catalogue, directory, "again2.ptt")) {
    fail("could not save a reloaded catalogue");
  }
  if (workspace().read("again.ptt") != workspace().read("again2.ptt")) {
    fail("save after load changed the bytes");
  }
}

// A refused datafile hands on buffer sizes within the limits, or none.
void checkRefused(const DatafileLoad& load) {
  if (load.headBufferSize > kMaxHeadBufferSize || load.tailBufferSize > kMaxTailBufferSize) {
    fail("a refused datafile handed on a buffer size above the limit");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool checkSources = size == 0 || (data[0] & 1) == 0;
  workspace().write(kDatafileName, datafileBytes(data, size));
  DatafileLoad load = loadDatafile(workspace().directory(), kDatafileName, checkSources);
  if (load.catalogue) {
    checkAccepted(*load.catalogue);
  } else {
    checkRefused(load);
  }
  return 0;
}
