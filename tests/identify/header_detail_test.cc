#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/detail_field.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "patterns/pattern_compiler.h"
#include "support/indexed_identify.h"
#include "support/shipped_samples.h"

namespace zeph {
namespace {

std::vector<std::uint8_t> sampleBytes(const std::string& name) {
  return testing::sampleBytes("executables/" + name);
}

Detail detailOf(std::span<const std::uint8_t> bytes, bool asked = true) {
  FormatCatalogue catalogue;
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytes);
  IdentifyOptions options;
  options.detail = asked;
  return testing::identifyBytes(catalogue, buffers, source, options).detail;
}

// What a sample's detail must be, field for field, in order: the build IDs, processors and
// interpreters are those `file` names too.
struct SampleCase {
  std::string file;
  Detail detail;
};

TEST(HeaderDetail, ElfProgramsOfEachArchitecture) {
  auto program = [](std::string bits, std::string endian, std::string machine,
                    std::string interpreter, std::string buildId) {
    return Detail{{"bits", bits},         {"endian", endian},
                  {"machine", machine},   {"kind", "pie executable"},
                  {"linking", "dynamic"}, {"interpreter", interpreter},
                  {"os", "linux"},        {"build_id", buildId},
                  {"debug", "false"},     {"stripped", "true"}};
  };
  const std::vector<SampleCase> cases{
      {"true-arm64", program("64", "little", "aarch64", "/lib/ld-linux-aarch64.so.1",
                             "ffbe79291badcdb8307a6c18a980a172d1cfcb41")},
      {"true-armhf", program("32", "little", "arm", "/lib/ld-linux-armhf.so.3",
                             "422e7d9a0f3fc7bdfb78364f951a00dc36f165a5")},
      {"true-i386", program("32", "little", "i386", "/lib/ld-linux.so.2",
                            "c581915b99d74b2a9f90cf418311b0be349e3b98")},
      {"true-s390x",
       program("64", "big", "s390", "/lib/ld64.so.1", "411c3be06f0720423ab63e62c1935010a053c336")},
      {"true-ppc64el", program("64", "little", "ppc64", "/lib64/ld64.so.2",
                               "95eb6ea4f9e6d1e475876a50d400f8d69d7db4e7")},
      {"true-mips64el", program("64", "little", "mips", "/lib64/ld.so.1",
                                "a20f7f79142fd122914a7c5afb9f4192176f42e1")},
  };
  for (const SampleCase& test : cases) {
    EXPECT_EQ(detailOf(sampleBytes(test.file)), test.detail) << test.file;
  }
}

TEST(HeaderDetail, PeProgramsAndLibraries) {
  const std::vector<SampleCase> cases{
      {"hello-console.exe",
       {{"bits", "64"},
        {"machine", "x86_64"},
        {"subsystem", "console"},
        {"dll", "false"},
        {"dotnet", "false"}}},
      {"hello32.dll",
       {{"bits", "32"},
        {"machine", "i386"},
        {"subsystem", "gui"},
        {"dll", "true"},
        {"dotnet", "false"}}},
      {"hello-efi.efi",
       {{"bits", "64"},
        {"machine", "aarch64"},
        {"subsystem", "efi application"},
        {"dll", "false"},
        {"dotnet", "false"}}},
  };
  for (const SampleCase& test : cases) {
    EXPECT_EQ(detailOf(sampleBytes(test.file)), test.detail) << test.file;
  }
}

// Detail costs reads: none is made, and none kept, unless asked for.
TEST(HeaderDetail, NoneUnlessAskedFor) {
  EXPECT_TRUE(detailOf(sampleBytes("true-s390x"), false).empty());
  EXPECT_TRUE(detailOf(sampleBytes("hello32.dll"), false).empty());
}

// A program whose reads fail in its last 2 KiB, where its section headers lie: identification of
// an ELF file never reads there.
class FailingAtTheEnd final : public ByteSource {
 public:
  explicit FailingAtTheEnd(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    if (position > 4096 && position + buffer.size() > bytes_.size() - 2048) return std::nullopt;
    return MemoryByteSource(bytes_).readAt(position, buffer);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The detail reads further than identification: a read that fails there makes the file one that
// cannot be opened, as a failed read does anywhere, and only when the detail is asked for.
TEST(HeaderDetail, AFailedReadMakesTheFileUnreadable) {
  std::vector<std::uint8_t> bytes = sampleBytes("true-arm64");
  FormatCatalogue catalogue;
  IdentifyBuffers buffers(catalogue);
  FailingAtTheEnd source(bytes);
  EXPECT_EQ(testing::identifyBytes(catalogue, buffers, source).code, IdentifyCode::identified);
  IdentifyOptions options;
  options.detail = true;
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source, options);
  EXPECT_EQ(result.code, IdentifyCode::cannotOpen);
  EXPECT_EQ(result.record, nullptr);
}

// Remembers where each read began.
class ReadLog final : public ByteSource {
 public:
  explicit ReadLog(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    starts.push_back(position);
    return MemoryByteSource(bytes_).readAt(position, buffer);
  }
  std::vector<std::uint64_t> starts;

 private:
  std::span<const std::uint8_t> bytes_;
};

// What the analysis read to name the file (a program's dynamic entries, far into it) the detail
// does not read again: no place of a program is read twice. With the shipped catalogue, whose
// first read the headers lie in, as the program reads them. (A big-endian program's header is
// read once more: the analysis turned some of its fields around in the head.)
TEST(HeaderDetail, NothingIsReadTwice) {
  FormatCatalogue catalogue;
  PatternCompiler compiler(catalogue, ZEPH_SOURCE_DIR "/data/patterns/");
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  for (const char* name : {"true-arm64", "true-armhf", "true-i386", "true-mips64el"}) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> bytes = sampleBytes(name);
    IdentifyBuffers buffers(catalogue);
    ReadLog source(bytes);
    IdentifyOptions options;
    options.detail = true;
    IdentifyResult result = testing::identifyBytes(catalogue, buffers, source, options);
    ASSERT_EQ(result.code, IdentifyCode::identified);
    ASSERT_FALSE(result.detail.empty());
    std::vector<std::uint64_t> starts = source.starts;
    std::sort(starts.begin(), starts.end());
    std::vector<std::uint64_t> again;
    for (std::size_t index = 1; index < starts.size(); ++index) {
      if (starts[index] == starts[index - 1]) again.push_back(starts[index]);
    }
    EXPECT_EQ(again, std::vector<std::uint64_t>{}) << ::testing::PrintToString(source.starts);
  }
}

// Every field of `part` is one of `whole`'s, with the same value.
void expectWithin(const Detail& part, const Detail& whole, const std::string& label) {
  for (const DetailField& field : part) {
    EXPECT_NE(std::find(whole.begin(), whole.end(), field), whole.end())
        << label << ": " << field.key << " = " << field.value;
  }
}

std::vector<std::string> keysOf(const Detail& detail) {
  std::vector<std::string> keys;
  for (const DetailField& field : detail) keys.push_back(field.key);
  return keys;
}

// A file cut anywhere tells less, never something else: what lies past the cut is left out.
TEST(HeaderDetail, CutFilesLeaveFactsOutAndInventNone) {
  for (const char* file : {"true-s390x", "true-armhf", "hello-console.exe"}) {
    std::vector<std::uint8_t> bytes = sampleBytes(file);
    Detail whole = detailOf(bytes);
    for (std::size_t cut = 0; cut < bytes.size(); cut += cut < 4096 ? 7 : 211) {
      expectWithin(detailOf(std::span(bytes).first(cut)), whole,
                   std::string(file) + " cut at " + std::to_string(cut));
    }
  }
}

// The byte order of a field at `offset` of a sample: every ELF sample but s390x is little-endian.
void putU16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value, bool big) {
  bytes[offset + (big ? 1 : 0)] = static_cast<std::uint8_t>(value);
  bytes[offset + (big ? 0 : 1)] = static_cast<std::uint8_t>(value >> 8);
}

void putU64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, bool big) {
  for (std::size_t at = 0; at < 8; ++at) {
    bytes[offset + (big ? 7 - at : at)] = static_cast<std::uint8_t>(value >> (8 * at));
  }
}

// Damaged headers of a real program: the facts that depend on the damaged part are left out, the
// others stay.
TEST(HeaderDetail, DamagedElfHeadersLoseOnlyWhatTheyHeld) {
  struct Case {
    std::string label;
    void (*damage)(std::vector<std::uint8_t>& bytes, bool big);
    std::vector<std::string> keys;
  };
  constexpr std::size_t kProgramHeaderCount = 0x38;
  constexpr std::size_t kSectionHeaders = 0x28;
  constexpr std::size_t kSectionCount = 0x3C;
  const std::vector<Case> cases{
      {"section count past the file's end",
       [](std::vector<std::uint8_t>& bytes, bool big) {
         putU16(bytes, kSectionCount, 0xFF00, big);
       },
       {"bits", "endian", "machine", "kind", "linking", "interpreter", "os", "build_id"}},
      {"section table past the file's end",
       [](std::vector<std::uint8_t>& bytes, bool big) {
         putU64(bytes, kSectionHeaders, bytes.size() - 64, big);
       },
       {"bits", "endian", "machine", "kind", "linking", "interpreter", "os", "build_id"}},
      {"program header table past the file's end",
       [](std::vector<std::uint8_t>& bytes, bool big) {
         putU16(bytes, kProgramHeaderCount, 0xFFF0, big);
       },
       {"bits", "endian", "machine", "os", "build_id", "debug", "stripped"}},
  };
  for (const char* file : {"true-arm64", "true-s390x"}) {
    bool big = std::string(file) == "true-s390x";
    for (const Case& test : cases) {
      std::vector<std::uint8_t> bytes = sampleBytes(file);
      Detail whole = detailOf(bytes);
      test.damage(bytes, big);
      Detail damaged = detailOf(bytes);
      EXPECT_EQ(keysOf(damaged), test.keys) << file << ", " << test.label;
      expectWithin(damaged, whole, std::string(file) + ", " + test.label);
    }
  }
}

}  // namespace
}  // namespace zeph
