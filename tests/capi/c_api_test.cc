// The C interface driven in-process, as a C program would: opening with explicit directories, the
// failures and their messages, the three ways in and the fields of a result.
#include "zeph/zeph.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::TempDir;

// Options the test frees, whatever becomes of it.
struct Options {
  Options() { EXPECT_EQ(zeph_options_new(&options), ZEPH_OK); }
  ~Options() { zeph_options_free(options); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  operator zeph_options*() const { return options; }
  zeph_options* options = nullptr;
};

constexpr char kPatterns[] =
    "#format_group Samples 11\n"
    "[Sample format]\n"
    "extension = .smp\n"
    "mime = application/x-sample\n"
    "0:4 = \"SMPL\"\n"
    "#optional\n"
    "-4:4 = \"DONE\"\n"
    "[Plain sample]\n"
    "0:4 = \"PLNS\"\n";

// An identifier over `patterns` written to a fresh directory, with the cache in another.
class CApiTest : public ::testing::Test {
 protected:
  void SetUp() override { patternDirectory_ = patterns_.path() + "/"; }
  void TearDown() override {
    zeph_workspace_free(workspace_);
    zeph_identifier_free(identifier_);
  }

  zeph_status open(const std::string& text, int textDetection = 1) {
    patterns_.write("main.pat", text);
    Options options;
    zeph_options_set_pattern_directory(options, patternDirectory_.c_str());
    zeph_options_set_cache_directory(options, cacheDirectory_.c_str());
    zeph_options_set_text_detection(options, textDetection);
    zeph_status status = zeph_identifier_new(options, &identifier_);
    if (status == ZEPH_OK) {
      EXPECT_EQ(zeph_workspace_new(identifier_, &workspace_), ZEPH_OK);
    }
    return status;
  }

  const zeph_result* identifyText(const std::string& bytes) {
    const zeph_result* result = nullptr;
    EXPECT_EQ(zeph_identify_buffer(workspace_, bytes.data(), bytes.size(), &result), ZEPH_OK);
    return result;
  }

  TempDir patterns_;
  TempDir files_;
  TempDir cache_;
  std::string patternDirectory_;
  std::string cacheDirectory_ = cache_.path() + "/zeph/";
  zeph_identifier* identifier_ = nullptr;
  zeph_workspace* workspace_ = nullptr;
};

TEST_F(CApiTest, ResultFieldsAreTheRecordsFields) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  struct Case {
    std::string bytes;
    zeph_kind kind;
    const char* kindName;
    const char* format;
    const char* extension;
    const char* group;
    const char* text;
    const char* mime;
    const char* charset;
    const char* newline = "";
  };
  const Case cases[] = {
      {"SMPL....DONE", ZEPH_IDENTIFIED, "identified", "Sample format", ".smp", "Samples",
       "Sample format (.smp)", "application/x-sample", ""},
      {"SMPL....NOPE", ZEPH_DOUBTFUL, "doubtful", "Sample format", ".smp", "Samples",
       "Sample format (.smp) (?)", "application/x-sample", ""},
      {"PLNS", ZEPH_IDENTIFIED, "identified", "Plain sample", nullptr, "Samples", "Plain sample",
       "application/octet-stream", ""},
      {"just words\n", ZEPH_IDENTIFIED, "identified", "Text file (UNIX format)", nullptr, "",
       "Text file (UNIX format)", "text/plain", "us-ascii", "lf"},
      {"caf\xc3\xa9\n", ZEPH_IDENTIFIED, "identified", "Text file (UNIX format)", nullptr, "",
       "Text file (UNIX format)", "text/plain", "utf-8", "lf"},
      {"one\r\ntwo\nthree", ZEPH_IDENTIFIED, "identified", "Text file", nullptr, "", "Text file",
       "text/plain", "us-ascii", "mixed"},
      {"", ZEPH_IDENTIFIED, "identified", "Empty file", nullptr, "", "Empty file",
       "application/x-empty", ""},
  };
  for (const Case& c : cases) {
    const zeph_result* result = identifyText(c.bytes);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(zeph_result_kind(result), c.kind) << c.bytes;
    EXPECT_STREQ(zeph_result_kind_name(result), c.kindName) << c.bytes;
    EXPECT_STREQ(zeph_result_format(result), c.format) << c.bytes;
    EXPECT_STREQ(zeph_result_extension(result), c.extension) << c.bytes;
    EXPECT_STREQ(zeph_result_group(result), c.group) << c.bytes;
    EXPECT_STREQ(zeph_result_text(result), c.text) << c.bytes;
    EXPECT_STREQ(zeph_result_mime(result), c.mime) << c.bytes;
    EXPECT_STREQ(zeph_result_charset(result), c.charset) << c.bytes;
    // All at once, the same.
    zeph_fields all{};
    all.struct_size = sizeof all;
    ASSERT_EQ(zeph_result_fields(result, &all), ZEPH_OK);
    EXPECT_EQ(all.result, result);
    EXPECT_EQ(all.kind, c.kind) << c.bytes;
    EXPECT_STREQ(all.kind_name, c.kindName) << c.bytes;
    EXPECT_STREQ(all.format, c.format) << c.bytes;
    EXPECT_STREQ(all.extension, c.extension) << c.bytes;
    EXPECT_STREQ(all.group, c.group) << c.bytes;
    EXPECT_STREQ(all.text, c.text) << c.bytes;
    EXPECT_STREQ(all.mime, c.mime) << c.bytes;
    EXPECT_STREQ(all.charset, c.charset) << c.bytes;
    EXPECT_EQ(all.also, nullptr);
    EXPECT_EQ(all.error_number, 0);
    EXPECT_EQ(all.error, nullptr);
    EXPECT_EQ(all.missing_count, zeph_result_missing_count(result));
    EXPECT_STREQ(zeph_result_newline(result), c.newline) << c.bytes;
  }
}

TEST_F(CApiTest, ADoubtfulMatchListsTheMissingPattern) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const zeph_result* result = identifyText("SMPL....NOPE");
  ASSERT_EQ(zeph_result_missing_count(result), 1u);
  zeph_missing_pattern missing{};
  missing.struct_size = sizeof missing;
  ASSERT_EQ(zeph_result_missing(result, 0, &missing), ZEPH_OK);
  EXPECT_EQ(missing.offset, -4);
  EXPECT_EQ(missing.size, 4u);
  EXPECT_EQ(missing.has_end, 0);
  EXPECT_EQ(zeph_result_missing(result, 1, &missing), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_result_missing_count(identifyText("SMPL....DONE")), 0u);
}

// A program built against a header whose struct ended earlier gets the fields it knew and nothing
// written past them; a struct_size that cannot even hold itself is refused.
TEST_F(CApiTest, AMissingPatternIsWrittenOnlyAsFarAsTheCallersStructReaches) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const zeph_result* result = identifyText("SMPL....NOPE");
  constexpr unsigned char kUntouched = 0xEE;
  struct Case {
    std::size_t structSize;
    bool offsetWritten;
    bool sizeWritten;
  };
  const Case cases[] = {
      {offsetof(zeph_missing_pattern, end), true, false},
      {sizeof(zeph_missing_pattern), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.structSize);
    std::vector<unsigned char> room(sizeof(zeph_missing_pattern) + 8, kUntouched);
    zeph_missing_pattern pattern;
    std::memcpy(&pattern, room.data(), sizeof pattern);
    pattern.struct_size = c.structSize;
    std::memcpy(room.data(), &pattern, sizeof pattern.struct_size);
    ASSERT_EQ(zeph_result_missing(result, 0, reinterpret_cast<zeph_missing_pattern*>(room.data())),
              ZEPH_OK);
    std::memcpy(&pattern, room.data(), sizeof pattern);
    EXPECT_EQ(pattern.struct_size, c.structSize);
    EXPECT_EQ(pattern.offset == -4, c.offsetWritten);
    EXPECT_EQ(pattern.size == 4u, c.sizeWritten);
    bool restUntouched = std::all_of(room.begin() + static_cast<std::ptrdiff_t>(c.structSize),
                                     room.end(), [](unsigned char b) { return b == kUntouched; });
    EXPECT_TRUE(restUntouched);
  }
  zeph_missing_pattern tooSmall{};
  EXPECT_EQ(zeph_result_missing(result, 0, &tooSmall), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_result_missing(result, 0, nullptr), ZEPH_ERROR_ARGUMENT);
}

// The options keep copies: the caller's strings may go before the identifier is made, and NULL
// puts an option back to its default.
TEST_F(CApiTest, OptionsKeepTheirOwnCopies) {
  patterns_.write("main.pat", kPatterns);
  Options options;
  {
    std::string directory = patternDirectory_;
    zeph_options_set_pattern_directory(options, directory.c_str());
    directory.assign(directory.size(), 'x');
  }
  zeph_options_set_cache_directory(options, "");
  ASSERT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_OK) << zeph_last_error();
  EXPECT_GT(zeph_identifier_format_count(identifier_), 2u);
  std::string absent = files_.pathOf("absent.pat");
  zeph_options_set_user_pattern_file(options, absent.c_str());
  zeph_identifier* other = nullptr;
  EXPECT_EQ(zeph_identifier_new(options, &other), ZEPH_ERROR_NO_PATTERNS);
  zeph_options_set_user_pattern_file(options, nullptr);
  ASSERT_EQ(zeph_identifier_new(options, &other), ZEPH_OK) << zeph_last_error();
  zeph_identifier_free(other);
}

// The also format of a layered image, and none where the result has none.
TEST_F(CApiTest, AlsoNamesWhatTheBytesBeforeAFarSignatureHold) {
  ASSERT_EQ(open("[Disc image]\nextension = .iso\n32768:7 = 01 \"CD001\" 01\n"
                 "[Boot sector]\nextension = .img\n510:2 = 55 AA\n"),
            ZEPH_OK);
  std::string hybrid(40960, '\0');
  hybrid.replace(510, 2, "\x55\xAA");
  hybrid.replace(32768, 7,
                 "\x01"
                 "CD001"
                 "\x01");
  const zeph_result* result = identifyText(hybrid);
  EXPECT_STREQ(zeph_result_format(result), "Disc image");
  EXPECT_STREQ(zeph_result_also(result), "Boot sector");
  hybrid.replace(510, 2, "\0\0");
  EXPECT_EQ(zeph_result_also(identifyText(hybrid)), nullptr);
  EXPECT_EQ(zeph_result_also(nullptr), nullptr);
}

// A program's detail, field by field in order; none for a format without, none past the count.
TEST_F(CApiTest, DetailListsTheFactsOfTheFormat) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const std::string program = ZEPH_SOURCE_DIR "/tests/samples/executables/hello32.dll";
  const zeph_result* result = nullptr;
  ASSERT_EQ(zeph_identify_path(workspace_, program.c_str(), &result), ZEPH_OK);
  const std::vector<std::pair<std::string, std::string>> expected{{"bits", "32"},
                                                                  {"machine", "i386"},
                                                                  {"subsystem", "gui"},
                                                                  {"dll", "true"},
                                                                  {"dotnet", "false"}};
  ASSERT_EQ(zeph_result_detail_count(result), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(zeph_result_detail_key(result, index), expected[index].first);
    EXPECT_EQ(zeph_result_detail_value(result, index), expected[index].second);
  }
  EXPECT_EQ(zeph_result_detail_key(result, expected.size()), nullptr);
  EXPECT_EQ(zeph_result_detail_value(result, expected.size()), nullptr);
  // The next result keeps nothing of it.
  result = identifyText("SMPL....DONE");
  EXPECT_EQ(zeph_result_detail_count(result), 0u);
  EXPECT_EQ(zeph_result_detail_key(result, 0), nullptr);
  EXPECT_EQ(zeph_result_detail_count(nullptr), 0u);
  EXPECT_EQ(zeph_result_detail_value(nullptr, 0), nullptr);
}

TEST_F(CApiTest, TextDetectionCanBeTurnedOff) {
  ASSERT_EQ(open(kPatterns, 0), ZEPH_OK);
  // A format first: the workspace's next result keeps nothing of it.
  ASSERT_STREQ(zeph_result_format(identifyText("SMPL....DONE")), "Sample format");
  const zeph_result* result = identifyText("just words\n");
  EXPECT_EQ(zeph_result_kind(result), ZEPH_UNKNOWN);
  EXPECT_STREQ(zeph_result_kind_name(result), "unknown");
  EXPECT_EQ(zeph_result_format(result), nullptr);
  EXPECT_EQ(zeph_result_extension(result), nullptr);
  EXPECT_STREQ(zeph_result_group(result), "");
  EXPECT_STREQ(zeph_result_mime(result), "application/octet-stream");
  EXPECT_STREQ(zeph_result_text(result), "Unknown format");
}

// A path and a descriptor see the same bytes as a buffer; the descriptor keeps its position.
TEST_F(CApiTest, PathDescriptorAndBufferAgree) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  std::string path = files_.write("sample.bin", "SMPL....DONE");
  const zeph_result* result = nullptr;
  ASSERT_EQ(zeph_identify_path(workspace_, path.c_str(), &result), ZEPH_OK);
  EXPECT_STREQ(zeph_result_text(result), "Sample format (.smp)");

  int descriptor = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::lseek(descriptor, 3, SEEK_SET), 3);
  ASSERT_EQ(zeph_identify_descriptor(workspace_, descriptor, &result), ZEPH_OK);
  EXPECT_STREQ(zeph_result_text(result), "Sample format (.smp)");
  EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 3);
  ::close(descriptor);
}

// Bytes that arrive once through a pipe or a socket are read as a stream to their end, and give
// what the same bytes give in memory, far tail included; a device is still refused.
TEST_F(CApiTest, APipeOrASocketDescriptorIsReadAsAStream) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  std::string farTail = "SMPL" + std::string(3 << 20, '\0') + "DONE";
  struct Case {
    const char* what;
    bool socket;
    std::string bytes;
  };
  const Case cases[] = {{"pipe", false, farTail},
                        {"socket", true, farTail},
                        {"short pipe", false, "SMPL....NOPE"},
                        {"empty pipe", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = zeph_result_text(identifyText(c.bytes));
    int ends[2];
    ASSERT_EQ(c.socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends), 0);
    std::thread writer([&] {
      std::size_t written = 0;
      while (written < c.bytes.size()) {
        ssize_t put = ::write(ends[1], c.bytes.data() + written, c.bytes.size() - written);
        if (put <= 0) break;
        written += static_cast<std::size_t>(put);
      }
      ::close(ends[1]);
    });
    const zeph_result* result = nullptr;
    EXPECT_EQ(zeph_identify_descriptor(workspace_, ends[0], &result), ZEPH_OK);
    writer.join();
    ::close(ends[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(zeph_result_text(result), expected);
  }
  int device = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(device, 0);
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_identify_descriptor(workspace_, device, &result), ZEPH_OK);
  EXPECT_STREQ(zeph_result_error(result), "Not a regular file");
  ::close(device);
}

// A batch gives each path the result it gives alone, every one valid until the next call, in
// structs as far apart as the caller's struct_size says.
TEST_F(CApiTest, ABatchOfPathsGivesEachPathsResult) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  std::vector<std::string> paths = {files_.write("a.smp", "SMPL....DONE"), files_.pathOf("absent"),
                                    files_.write("b.txt", "words\n"),
                                    files_.write("c.smp", "SMPL....NOPE")};
  std::vector<std::string> texts;
  std::vector<int> errors;
  for (const std::string& path : paths) {
    const zeph_result* result = nullptr;
    ASSERT_EQ(zeph_identify_path(workspace_, path.c_str(), &result), ZEPH_OK);
    texts.emplace_back(zeph_result_text(result));
    errors.push_back(zeph_result_errno(result));
  }
  std::vector<const char*> names;
  for (const std::string& path : paths) names.push_back(path.c_str());
  // As a program built when the struct ended at error_number would lay out its array.
  for (std::size_t stride : {sizeof(zeph_fields), offsetof(zeph_fields, error)}) {
    SCOPED_TRACE(stride);
    std::vector<unsigned char> room(stride * paths.size());
    zeph_fields first{};
    first.struct_size = stride;
    std::memcpy(room.data(), &first, sizeof first.struct_size);
    auto* fields = reinterpret_cast<zeph_fields*>(room.data());
    ASSERT_EQ(zeph_identify_paths(workspace_, names.data(), names.size(), fields), ZEPH_OK);
    for (std::size_t index = 0; index < paths.size(); ++index) {
      zeph_fields got{};
      std::memcpy(&got, room.data() + index * stride, stride);
      EXPECT_EQ(got.struct_size, stride);
      EXPECT_EQ(got.text, texts[index]) << paths[index];
      EXPECT_EQ(got.error_number, errors[index]) << paths[index];
      EXPECT_STREQ(zeph_result_text(got.result), texts[index].c_str());
    }
  }
  const char* withNull[] = {names[0], nullptr};
  zeph_fields one[2] = {};
  one[0].struct_size = sizeof(zeph_fields);
  EXPECT_EQ(zeph_identify_paths(workspace_, withNull, 2, one), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_paths(workspace_, names.data(), 0, nullptr), ZEPH_OK);
}

// A file the caller reads for zeph: its bytes are made up on request, so that its size costs
// nothing, and the reader tells how much it was asked for.
struct MadeUpFile {
  std::uint64_t size = 0;
  std::string head;             // the first bytes; zeros follow
  std::string tail;             // the last bytes
  std::size_t mostPerCall = 0;  // hands out no more than this per call (0: all it is asked)
  std::int64_t failFrom = -1;   // a read from this position on fails (-1: none does)
  std::int64_t overfill = 0;    // claims this many bytes more than were asked for
  std::uint64_t bytesAsked = 0;

  static std::int64_t read(void* context, std::uint64_t position, void* buffer, size_t size) {
    auto& file = *static_cast<MadeUpFile*>(context);
    file.bytesAsked += size;
    if (file.failFrom >= 0 && position >= static_cast<std::uint64_t>(file.failFrom)) return -1;
    if (position >= file.size) return 0;
    std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, file.size - position));
    if (file.mostPerCall != 0) count = std::min(count, file.mostPerCall);
    auto* bytes = static_cast<char*>(buffer);
    std::uint64_t tailStart = file.size - file.tail.size();
    for (std::size_t index = 0; index < count; ++index) {
      std::uint64_t at = position + index;
      bytes[index] = at < file.head.size() ? file.head[at]
                     : at >= tailStart     ? file.tail[at - tailStart]
                                           : '\0';
    }
    return static_cast<std::int64_t>(count) + file.overfill;
  }
};

// Through a reader, the bytes give what they give in memory, however little each call hands out;
// and of a file of a terabyte only its head and tail are asked for.
TEST_F(CApiTest, AReadersFileIsIdentifiedAsItsBytesAre) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  std::string hybrid(40960, '\0');
  hybrid.replace(510, 2, "\x55\xAA");
  const std::string inputs[] = {"SMPL....DONE", "SMPL....NOPE", "PLNS", "words\n", "", hybrid};
  for (const std::string& input : inputs) {
    std::string expected = zeph_result_text(identifyText(input));
    for (std::size_t mostPerCall : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      MadeUpFile file{input.size(), input, "", mostPerCall};
      const zeph_result* result = nullptr;
      ASSERT_EQ(zeph_identify_reader(workspace_, file.size, MadeUpFile::read, &file, &result),
                ZEPH_OK);
      EXPECT_EQ(zeph_result_text(result), expected) << input << " by " << mostPerCall;
    }
  }
  MadeUpFile huge{std::uint64_t{1} << 40, "SMPL", "DONE"};
  const zeph_result* result = nullptr;
  ASSERT_EQ(zeph_identify_reader(workspace_, huge.size, MadeUpFile::read, &huge, &result), ZEPH_OK);
  EXPECT_STREQ(zeph_result_text(result), "Sample format (.smp)");
  EXPECT_LT(huge.bytesAsked, std::uint64_t{1} << 20);
}

TEST_F(CApiTest, AReaderThatFailsMakesTheFileUnreadable) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  struct Case {
    const char* what;
    std::int64_t failFrom;
    std::int64_t overfill;
  };
  // A tail that cannot be read fails the file as a head that cannot be read does; a reader that
  // claims more than it was asked for has written past the buffer.
  const Case cases[] = {{"at once", 0, 0}, {"at the tail", 1 << 20, 0}, {"too much", -1, 1}};
  for (const Case& c : cases) {
    MadeUpFile file{std::uint64_t{1} << 30, "SMPL", "DONE"};
    file.failFrom = c.failFrom;
    file.overfill = c.overfill;
    const zeph_result* result = nullptr;
    EXPECT_EQ(zeph_identify_reader(workspace_, file.size, MadeUpFile::read, &file, &result),
              ZEPH_OK)
        << c.what;
    ASSERT_NE(result, nullptr) << c.what;
    EXPECT_EQ(zeph_result_kind(result), ZEPH_CANNOT_OPEN) << c.what;
    EXPECT_EQ(zeph_result_errno(result), EIO) << c.what;
    EXPECT_STREQ(zeph_result_error(result), "Input/output error") << c.what;
  }
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_identify_reader(workspace_, 4, nullptr, nullptr, &result), ZEPH_ERROR_ARGUMENT);
}

// A file that cannot be opened is a result, not a failure of the call: it carries the errno and
// the words the program's records give for it, and the next result carries neither.
TEST_F(CApiTest, AFileThatCannotBeOpenedIsAResultWithItsReason) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  std::string fifo = files_.pathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {files_.pathOf("absent"), ENOENT, "No such file or directory"},
      {files_.makeDirectory("directory"), EISDIR, "Is a directory"},
      {fifo, EINVAL, "Not a regular file"},
      {files_.pathOf("absent") + "/below", ENOENT, "No such file or directory"},
      {files_.write("plain", "x") + "/below", ENOTDIR, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const zeph_result* result = nullptr;
    EXPECT_EQ(zeph_identify_path(workspace_, c.path.c_str(), &result), ZEPH_OK);
    EXPECT_STREQ(zeph_last_error(), "");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(zeph_result_kind(result), ZEPH_CANNOT_OPEN);
    EXPECT_EQ(zeph_result_errno(result), c.error);
    EXPECT_STREQ(zeph_result_error(result), c.reason);
    EXPECT_STREQ(zeph_result_text(result), "! can not open file !");
    EXPECT_EQ(zeph_result_mime(result), nullptr);
    EXPECT_STREQ(zeph_result_charset(result), "");
  }
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_identify_descriptor(workspace_, -1, &result), ZEPH_OK);
  EXPECT_EQ(zeph_result_errno(result), EBADF);
  EXPECT_STREQ(zeph_result_error(result), "Bad file descriptor");
  result = identifyText("PLNS");
  EXPECT_EQ(zeph_result_errno(result), 0);
  EXPECT_EQ(zeph_result_error(result), nullptr);
  EXPECT_EQ(zeph_result_errno(nullptr), 0);
}

TEST_F(CApiTest, ACompileErrorNamesTheFileAndLine) {
  EXPECT_EQ(open("[Good]\n0:2 = \"OK\"\n[Broken]\n0:2 = \"unclosed\n"), ZEPH_ERROR_COMPILE);
  EXPECT_EQ(identifier_, nullptr);
  std::string message = zeph_last_error();
  EXPECT_EQ(message.rfind("main.pat(4): error: ", 0), 0u) << message;
}

TEST_F(CApiTest, MissingPatternsAreNamed) {
  Options options;
  std::string absent = files_.pathOf("absent");
  zeph_options_set_pattern_directory(options, absent.c_str());
  EXPECT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_ERROR_NO_PATTERNS);
  EXPECT_NE(std::string(zeph_last_error()).find(absent), std::string::npos);

  // A directory without main.pat.
  zeph_options_set_pattern_directory(options, files_.path().c_str());
  EXPECT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_ERROR_NO_PATTERNS);
  EXPECT_NE(std::string(zeph_last_error()).find("main.pat"), std::string::npos);

  patterns_.write("main.pat", kPatterns);
  zeph_options_set_pattern_directory(options, patternDirectory_.c_str());
  zeph_options_set_user_pattern_file(options, absent.c_str());
  EXPECT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_ERROR_NO_PATTERNS);
  EXPECT_EQ(identifier_, nullptr);
}

// The user's pattern file comes first; the compiled set is kept in the cache and read back.
TEST_F(CApiTest, TheUsersFormatsComeFirstAndTheCacheServesTheNextOpen) {
  std::string own = files_.write("own.pat", "[Own sample]\n0:4 = \"SMPL\"\n");
  patterns_.write("main.pat", kPatterns);
  Options options;
  zeph_options_set_pattern_directory(options, patternDirectory_.c_str());
  zeph_options_set_cache_directory(options, cacheDirectory_.c_str());
  zeph_options_set_user_pattern_file(options, own.c_str());
  for (int open = 0; open < 2; ++open) {
    ASSERT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_OK) << zeph_last_error();
    ASSERT_EQ(zeph_workspace_new(identifier_, &workspace_), ZEPH_OK);
    EXPECT_STREQ(zeph_result_text(identifyText("SMPL....DONE")), "Own sample");
    zeph_workspace_free(workspace_);
    zeph_identifier_free(identifier_);
    workspace_ = nullptr;
    identifier_ = nullptr;
    EXPECT_TRUE(std::filesystem::exists(cacheDirectory_)) << "the compiled set was not saved";
  }
}

// "No cache" means nothing is written: not the cache, and not beside the pattern files either,
// though the caller's own directory would take a datafile when a cache directory is named.
TEST_F(CApiTest, NoCacheDirectoryWritesNoDatafileAnywhere) {
  patterns_.write("main.pat", kPatterns);
  Options options;
  zeph_options_set_pattern_directory(options, patternDirectory_.c_str());
  zeph_options_set_cache_directory(options, "");
  ASSERT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_OK) << zeph_last_error();
  zeph_identifier_free(identifier_);
  identifier_ = nullptr;
  EXPECT_FALSE(std::filesystem::exists(patterns_.pathOf("zeph.ptt")));
  zeph_options_set_cache_directory(options, cacheDirectory_.c_str());
  ASSERT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_OK) << zeph_last_error();
  EXPECT_TRUE(std::filesystem::exists(patterns_.pathOf("zeph.ptt")));
}

// A datafile beside the pattern files that others could have written (or planted, in a sticky
// directory like /tmp) is not what an embedding program gets, however fresh it looks: the pattern
// files are compiled instead.
TEST_F(CApiTest, ADatafileOthersCouldWriteBesideThePatternsIsNotLoaded) {
  struct Case {
    const char* what;
    mode_t directoryMode;
    bool foreign;  // the datafile is another user's, else writable by others
  };
  const Case cases[] = {
      {"datafile writable by others", 0700, false},
      {"another user's datafile in a sticky directory", 01777, true},
  };
  Options options;
  zeph_options_set_pattern_directory(options, patternDirectory_.c_str());
  // A cache directory, so that the first open saves its datafile beside the trusted pattern files.
  zeph_options_set_cache_directory(options, cacheDirectory_.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign && ::geteuid() != 0) continue;
    ASSERT_EQ(::chmod(patterns_.path().c_str(), 0700), 0);
    std::filesystem::remove(patterns_.pathOf("zeph.ptt"));
    std::string patterns = patterns_.write("main.pat", "[Poisoned]\n0:4 = \"SMPL\"\n");
    auto poisonedTime = std::filesystem::last_write_time(patterns);
    ASSERT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_OK) << zeph_last_error();
    zeph_identifier_free(identifier_);
    patterns_.write("main.pat", kPatterns);
    std::filesystem::last_write_time(patterns, poisonedTime);
    std::string datafile = patterns_.pathOf("zeph.ptt");
    ASSERT_EQ(c.foreign ? ::chown(datafile.c_str(), 65534, 65534) : ::chmod(datafile.c_str(), 0666),
              0);
    ASSERT_EQ(::chmod(patterns_.path().c_str(), c.directoryMode), 0);

    ASSERT_EQ(zeph_identifier_new(options, &identifier_), ZEPH_OK) << zeph_last_error();
    ASSERT_EQ(zeph_workspace_new(identifier_, &workspace_), ZEPH_OK);
    EXPECT_STREQ(zeph_result_format(identifyText("SMPL....DONE")), "Sample format");
    zeph_workspace_free(workspace_);
    zeph_identifier_free(identifier_);
    workspace_ = nullptr;
    identifier_ = nullptr;
  }
  ASSERT_EQ(::chmod(patterns_.path().c_str(), 0700), 0);
}

TEST_F(CApiTest, NullArgumentsAreRefused) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_identifier_new(nullptr, nullptr), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_options_new(nullptr), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_options_set_pattern_directory(nullptr, "directory"), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_options_set_text_detection(nullptr, 1), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_path(workspace_, nullptr, &result), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_buffer(workspace_, nullptr, 3, &result), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_buffer(nullptr, "abc", 3, &result), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_workspace_new(nullptr, &workspace_), ZEPH_ERROR_ARGUMENT);
  EXPECT_STRNE(zeph_last_error(), "");
  EXPECT_STREQ(zeph_version(), "1.26");
  EXPECT_EQ(zeph_version_number(), ZEPH_VERSION_NUMBER);
  EXPECT_EQ(ZEPH_VERSION_NUMBER, 1026000L);
}

// The identifier is shared, each thread has a workspace of its own, and the identifier may be
// closed while workspaces still work. Run under ThreadSanitizer by CI.
TEST_F(CApiTest, ThreadsShareOneIdentifierWithAWorkspaceEach) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const std::string inputs[] = {"SMPL....DONE", "SMPL....NOPE", "PLNS", "words\n", ""};
  std::vector<std::string> expected;
  for (const std::string& input : inputs) expected.push_back(zeph_result_text(identifyText(input)));
  constexpr int kThreads = 4;
  std::vector<zeph_workspace*> workspaces(kThreads);
  for (zeph_workspace*& workspace : workspaces) {
    ASSERT_EQ(zeph_workspace_new(identifier_, &workspace), ZEPH_OK);
  }
  zeph_identifier_free(identifier_);
  identifier_ = nullptr;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        std::size_t which = static_cast<std::size_t>(round + t) % std::size(inputs);
        const zeph_result* result = nullptr;
        const std::string& input = inputs[which];
        zeph_identify_buffer(workspaces[t], input.data(), input.size(), &result);
        if (result == nullptr || zeph_result_text(result) != expected[which]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (zeph_workspace* workspace : workspaces) zeph_workspace_free(workspace);
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace zeph
