#include "platform/descriptor_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

// A DescriptorOutput on a file of its own, and what the file holds at any moment.
class DescriptorOutputTest : public ::testing::Test {
 protected:
  DescriptorOutputTest()
      : path_(dir_.pathOf("out")),
        descriptor_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)),
        output_(descriptor_),
        stream_(&output_) {}
  ~DescriptorOutputTest() override { ::close(descriptor_); }

  std::string written() const { return testing::readFile(path_); }

  testing::TempDir dir_;
  std::string path_;
  int descriptor_;
  DescriptorOutput output_;
  std::ostream stream_;
};

// Records of every size up to nearly the buffer's, each written as a report once wrote it (the
// record, then its line end apart): whenever a record has been handed over, the file holds whole
// lines only, so a signal that ends the process there leaves no record cut.
TEST_F(DescriptorOutputTest, TheFileReceivesWholeLinesOnly) {
  const std::size_t sizes[] = {10, 300, 5'000, 20'000, 40'000, 65'000, 1, 200};
  std::string all;
  for (int round = 0; round < 4; ++round) {
    for (std::size_t size : sizes) {
      std::string record = std::to_string(round) + ":" + std::string(size, 'x');
      stream_ << record << '\n';
      all += record + '\n';
      std::string now = written();
      EXPECT_TRUE(now.empty() || now.back() == '\n') << "after a record of " << size;
      EXPECT_EQ(now, all.substr(0, now.size()));
    }
  }
  stream_.flush();
  EXPECT_EQ(written(), all);
}

TEST_F(DescriptorOutputTest, ALineLongerThanTheBufferArrivesWhole) {
  const std::string lines = "short\n" + std::string(150'000, 'y') + "\nlast\n";
  stream_ << lines;
  stream_.flush();
  EXPECT_EQ(written(), lines);
}

TEST_F(DescriptorOutputTest, TheSignalPathWritesTheWholeLinesHeldAndNoUnfinishedOne) {
  struct Step {
    std::string text;  // written to the stream before the signal path runs
    std::string file;  // what the file holds afterwards
  };
  const Step steps[] = {
      {"", ""},
      {"{\"path\":\"a\"}", ""},
      {"\n{\"path\":\"b\"", "{\"path\":\"a\"}\n"},
      {"}\n-- More --", "{\"path\":\"a\"}\n{\"path\":\"b\"}\n"},
      {"\n", "{\"path\":\"a\"}\n{\"path\":\"b\"}\n-- More --\n"},
  };
  for (const Step& step : steps) {
    stream_ << step.text;
    output_.writeFromSignalHandler();
    EXPECT_EQ(written(), step.file) << "after " << step.text;
  }
}

}  // namespace
}  // namespace zeph::platform
