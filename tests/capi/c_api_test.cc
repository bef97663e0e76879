// The C interface driven in-process, as a C program would: opening with explicit folders, the
// failures and their messages, the three ways in and the fields of a result.
#include "zeph/zeph.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::TempDir;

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

// An identifier over `patterns` written to a fresh folder, with the cache in another.
class CApiTest : public ::testing::Test {
 protected:
  void SetUp() override { patternFolder_ = patterns_.path() + "/"; }
  void TearDown() override {
    zeph_workspace_free(workspace_);
    zeph_close(identifier_);
  }

  zeph_status open(const std::string& text, int textDetection = 1) {
    patterns_.write("main.pat", text);
    zeph_options options;
    zeph_options_init(&options);
    options.pattern_folder = patternFolder_.c_str();
    options.cache_folder = cacheFolder_.c_str();
    options.text_detection = textDetection;
    zeph_status status = zeph_open(&options, &identifier_);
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
  std::string patternFolder_;
  std::string cacheFolder_ = cache_.path() + "/zeph/";
  zeph_identifier* identifier_ = nullptr;
  zeph_workspace* workspace_ = nullptr;
};

TEST_F(CApiTest, ResultFieldsAreTheRecordsFields) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  struct Case {
    std::string bytes;
    zeph_result_kind kind;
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
    EXPECT_EQ(zeph_result_get_kind(result), c.kind) << c.bytes;
    EXPECT_STREQ(zeph_result_kind_name(result), c.kindName) << c.bytes;
    EXPECT_STREQ(zeph_result_format(result), c.format) << c.bytes;
    EXPECT_STREQ(zeph_result_extension(result), c.extension) << c.bytes;
    EXPECT_STREQ(zeph_result_group(result), c.group) << c.bytes;
    EXPECT_STREQ(zeph_result_text(result), c.text) << c.bytes;
    EXPECT_STREQ(zeph_result_mime(result), c.mime) << c.bytes;
    EXPECT_STREQ(zeph_result_charset(result), c.charset) << c.bytes;
    EXPECT_STREQ(zeph_result_newline(result), c.newline) << c.bytes;
  }
}

TEST_F(CApiTest, ADoubtfulMatchListsTheMissingPattern) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const zeph_result* result = identifyText("SMPL....NOPE");
  ASSERT_EQ(zeph_result_missing_count(result), 1u);
  zeph_missing_pattern missing{};
  ASSERT_EQ(zeph_result_missing(result, 0, &missing), ZEPH_OK);
  EXPECT_EQ(missing.offset, -4);
  EXPECT_EQ(missing.size, 4u);
  EXPECT_EQ(missing.has_end, 0);
  EXPECT_EQ(zeph_result_missing(result, 1, &missing), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_result_missing_count(identifyText("SMPL....DONE")), 0u);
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

TEST_F(CApiTest, TextDetectionCanBeTurnedOff) {
  ASSERT_EQ(open(kPatterns, 0), ZEPH_OK);
  // A format first: the workspace's next result keeps nothing of it.
  ASSERT_STREQ(zeph_result_format(identifyText("SMPL....DONE")), "Sample format");
  const zeph_result* result = identifyText("just words\n");
  EXPECT_EQ(zeph_result_get_kind(result), ZEPH_UNKNOWN);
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
              ZEPH_ERROR_UNREADABLE)
        << c.what;
    ASSERT_NE(result, nullptr) << c.what;
    EXPECT_EQ(zeph_result_get_kind(result), ZEPH_CANNOT_OPEN) << c.what;
    EXPECT_NE(std::string(zeph_last_error()).find("Input/output error"), std::string::npos)
        << zeph_last_error();
  }
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_identify_reader(workspace_, 4, nullptr, nullptr, &result), ZEPH_ERROR_ARGUMENT);
}

TEST_F(CApiTest, AFileThatCannotBeReadIsAnErrorWithAResult) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {files_.pathOf("absent"), "No such file or directory"},
      {files_.makeDirectory("folder"), "Is a directory"},
  };
  for (const Case& c : cases) {
    const zeph_result* result = nullptr;
    EXPECT_EQ(zeph_identify_path(workspace_, c.path.c_str(), &result), ZEPH_ERROR_UNREADABLE);
    std::string message = zeph_last_error();
    EXPECT_NE(message.find(c.path), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(zeph_result_get_kind(result), ZEPH_CANNOT_OPEN);
    EXPECT_STREQ(zeph_result_text(result), "! can not open file !");
    EXPECT_EQ(zeph_result_mime(result), nullptr);
    EXPECT_STREQ(zeph_result_charset(result), "");
  }
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_identify_descriptor(workspace_, -1, &result), ZEPH_ERROR_UNREADABLE);
  // A success clears the message.
  identifyText("PLNS");
  EXPECT_STREQ(zeph_last_error(), "");
}

TEST_F(CApiTest, ACompileErrorNamesTheFileAndLine) {
  EXPECT_EQ(open("[Good]\n0:2 = \"OK\"\n[Broken]\n0:2 = \"unclosed\n"), ZEPH_ERROR_COMPILE);
  EXPECT_EQ(identifier_, nullptr);
  std::string message = zeph_last_error();
  EXPECT_EQ(message.rfind("main.pat(4): error: ", 0), 0u) << message;
}

TEST_F(CApiTest, MissingPatternsAreNamed) {
  zeph_options options;
  zeph_options_init(&options);
  std::string absent = files_.pathOf("absent");
  options.pattern_folder = absent.c_str();
  EXPECT_EQ(zeph_open(&options, &identifier_), ZEPH_ERROR_NO_PATTERNS);
  EXPECT_NE(std::string(zeph_last_error()).find(absent), std::string::npos);

  options.pattern_folder = files_.path().c_str();  // a folder without main.pat
  EXPECT_EQ(zeph_open(&options, &identifier_), ZEPH_ERROR_NO_PATTERNS);
  EXPECT_NE(std::string(zeph_last_error()).find("main.pat"), std::string::npos);

  patterns_.write("main.pat", kPatterns);
  options.pattern_folder = patternFolder_.c_str();
  options.user_pattern_file = absent.c_str();
  EXPECT_EQ(zeph_open(&options, &identifier_), ZEPH_ERROR_NO_PATTERNS);
  EXPECT_EQ(identifier_, nullptr);
}

// The user's pattern file comes first; the compiled set is kept in the cache and read back.
TEST_F(CApiTest, TheUsersFormatsComeFirstAndTheCacheServesTheNextOpen) {
  std::string own = files_.write("own.pat", "[Own sample]\n0:4 = \"SMPL\"\n");
  patterns_.write("main.pat", kPatterns);
  zeph_options options;
  zeph_options_init(&options);
  options.pattern_folder = patternFolder_.c_str();
  options.cache_folder = cacheFolder_.c_str();
  options.user_pattern_file = own.c_str();
  for (int open = 0; open < 2; ++open) {
    ASSERT_EQ(zeph_open(&options, &identifier_), ZEPH_OK) << zeph_last_error();
    ASSERT_EQ(zeph_workspace_new(identifier_, &workspace_), ZEPH_OK);
    EXPECT_STREQ(zeph_result_text(identifyText("SMPL....DONE")), "Own sample");
    zeph_workspace_free(workspace_);
    zeph_close(identifier_);
    workspace_ = nullptr;
    identifier_ = nullptr;
    EXPECT_TRUE(std::filesystem::exists(cacheFolder_)) << "the compiled set was not saved";
  }
}

// "No cache" means nothing is written: not the cache, and not beside the pattern files either,
// though the caller's own folder would take a datafile when a cache folder is named.
TEST_F(CApiTest, NoCacheFolderWritesNoDatafileAnywhere) {
  patterns_.write("main.pat", kPatterns);
  zeph_options options;
  zeph_options_init(&options);
  options.pattern_folder = patternFolder_.c_str();
  options.cache_folder = "";
  ASSERT_EQ(zeph_open(&options, &identifier_), ZEPH_OK) << zeph_last_error();
  zeph_close(identifier_);
  identifier_ = nullptr;
  EXPECT_FALSE(std::filesystem::exists(patterns_.pathOf("zeph.ptt")));
  options.cache_folder = cacheFolder_.c_str();
  ASSERT_EQ(zeph_open(&options, &identifier_), ZEPH_OK) << zeph_last_error();
  EXPECT_TRUE(std::filesystem::exists(patterns_.pathOf("zeph.ptt")));
}

// A datafile beside the pattern files that others could have written (or planted, in a sticky
// folder like /tmp) is not what an embedding program gets, however fresh it looks: the pattern
// files are compiled instead.
TEST_F(CApiTest, ADatafileOthersCouldWriteBesideThePatternsIsNotLoaded) {
  struct Case {
    const char* what;
    mode_t folderMode;
    bool foreign;  // the datafile is another user's, else writable by others
  };
  const Case cases[] = {
      {"datafile writable by others", 0700, false},
      {"another user's datafile in a sticky folder", 01777, true},
  };
  zeph_options options;
  zeph_options_init(&options);
  options.pattern_folder = patternFolder_.c_str();
  // A cache folder, so that the first open saves its datafile beside the trusted pattern files.
  options.cache_folder = cacheFolder_.c_str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign && ::geteuid() != 0) continue;
    ASSERT_EQ(::chmod(patterns_.path().c_str(), 0700), 0);
    std::filesystem::remove(patterns_.pathOf("zeph.ptt"));
    std::string patterns = patterns_.write("main.pat", "[Poisoned]\n0:4 = \"SMPL\"\n");
    auto poisonedTime = std::filesystem::last_write_time(patterns);
    ASSERT_EQ(zeph_open(&options, &identifier_), ZEPH_OK) << zeph_last_error();
    zeph_close(identifier_);
    patterns_.write("main.pat", kPatterns);
    std::filesystem::last_write_time(patterns, poisonedTime);
    std::string datafile = patterns_.pathOf("zeph.ptt");
    ASSERT_EQ(c.foreign ? ::chown(datafile.c_str(), 65534, 65534) : ::chmod(datafile.c_str(), 0666),
              0);
    ASSERT_EQ(::chmod(patterns_.path().c_str(), c.folderMode), 0);

    ASSERT_EQ(zeph_open(&options, &identifier_), ZEPH_OK) << zeph_last_error();
    ASSERT_EQ(zeph_workspace_new(identifier_, &workspace_), ZEPH_OK);
    EXPECT_STREQ(zeph_result_format(identifyText("SMPL....DONE")), "Sample format");
    zeph_workspace_free(workspace_);
    zeph_close(identifier_);
    workspace_ = nullptr;
    identifier_ = nullptr;
  }
  ASSERT_EQ(::chmod(patterns_.path().c_str(), 0700), 0);
}

TEST_F(CApiTest, NullArgumentsAreRefused) {
  ASSERT_EQ(open(kPatterns), ZEPH_OK);
  const zeph_result* result = nullptr;
  EXPECT_EQ(zeph_open(nullptr, nullptr), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_path(workspace_, nullptr, &result), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_buffer(workspace_, nullptr, 3, &result), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_identify_buffer(nullptr, "abc", 3, &result), ZEPH_ERROR_ARGUMENT);
  EXPECT_EQ(zeph_workspace_new(nullptr, &workspace_), ZEPH_ERROR_ARGUMENT);
  EXPECT_STRNE(zeph_last_error(), "");
  EXPECT_STREQ(zeph_version(), "1.26");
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
  zeph_close(identifier_);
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
