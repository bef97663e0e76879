#include "platform/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

TEST(ReadWholeFile, GivesEveryByteOfARegularFile) {
  testing::TempDir dir;
  std::string content(200'000, 'x');  // more than one read's worth
  content[0] = '\0';
  content.back() = 'z';
  EXPECT_EQ(readWholeFile(dir.write("big", content)), content);
  EXPECT_EQ(readWholeFile(dir.write("empty", "")), std::string());
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.pathOf("fifo").c_str(), 0600), 0);
  EXPECT_EQ(readWholeFile(dir.pathOf("fifo")), std::nullopt);  // and does not hang on it
  EXPECT_EQ(readWholeFile(dir.path()), std::nullopt);
  EXPECT_EQ(readWholeFile(dir.pathOf("missing")), std::nullopt);
}

TEST(ReadWholeFile, AReadErrorIsNotTakenForTheEndOfTheFile) {
  // A regular file to stat whose first read fails (EIO): the process's own unmapped page 0.
  struct stat info {};
  if (::stat("/proc/self/mem", &info) != 0 || !S_ISREG(info.st_mode)) {
    GTEST_SKIP() << "no /proc/self/mem here";
  }
  EXPECT_EQ(readWholeFile("/proc/self/mem"), std::nullopt);
}

}  // namespace
}  // namespace zeph::platform
