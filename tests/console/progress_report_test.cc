/*
 * Checks that a progress line is drawn at most once per 250 ms of a clock the test sets, and is
 * erased before anything else reaches the terminal. ProgressReport forwards each event to
 * EchoReport, and both write to one stream, so a single string shows the echoed events and the
 * line's escape sequences in their true order.
 */
#include "console/progress_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeph {
namespace {

using std::chrono::milliseconds;

// Writes what it is told to the same stream as the progress line, so their order shows.
class EchoReport final : public ScanReport {
 public:
  explicit EchoReport(std::ostream& out) : out_(out) {}
  ReportAction directoryStarted(const std::string& prefix) override {
    out_ << "[dir " << prefix << "]";
    return ReportAction::proceed;
  }
  ReportAction fileIdentified(const FoundFile& file) override {
    out_ << "[file " << file.path << "]";
    return ReportAction::proceed;
  }
  ReportAction directoryUnreadable(const std::string& directory, int) override {
    out_ << "[unreadable " << directory << "]";
    return ReportAction::proceed;
  }
  void scanFinished(std::int32_t filesFound) override { out_ << "[finished " << filesFound << "]"; }

 private:
  std::ostream& out_;
};

class ProgressReportTest : public ::testing::Test {
 protected:
  // The members are declared out_, now_, echo_, progress_, so the stream exists before either
  // report holds a reference to it; the clock lambda reads now_, so each test moves time by hand.
  ProgressReportTest() : echo_(out_), progress_(echo_, out_, [this] { return now_; }) {}

  void file(std::string_view path, IdentifyCode code = IdentifyCode::identified) {
    progress_.fileIdentified({std::string(path), std::string(path), {code, nullptr}, {}});
  }

  std::ostringstream out_;
  std::chrono::steady_clock::time_point now_{};
  EchoReport echo_;
  ProgressReport progress_;
};

TEST_F(ProgressReportTest, RedrawsAtMostEveryIntervalAndErasesAtTheEnd) {
  std::int64_t left = 3;
  // The count is fetched through this callback each time a line is drawn, which is why setting
  // left to 1 later shows as "1 directories left".
  progress_.countDirectoriesWith([&left] { return left; });
  file("a");
  now_ += milliseconds(249);
  file("b");
  EXPECT_EQ(out_.str(), "[file a][file b]");  // too soon for a line
  now_ += milliseconds(1);
  file("c");
  left = 1;
  now_ += milliseconds(750);
  progress_.directoryStarted("sub/");
  progress_.scanFinished(3);
  // The rate is files over elapsed time: 3 files at 250 ms give 12 files/s, and 3 files at 1000 ms
  // give 3; scanFinished erases the line before "[finished 3]".
  EXPECT_EQ(out_.str(),
            "[file a][file b][file c]\r\x1b[Kzeph: 3 files identified, 3 directories left, "
            "12 files/s\r\x1b[Kzeph: 3 files identified, 1 directories left, 3 files/s"
            "[dir sub/]\r\x1b[K[finished 3]");
}

// Whatever else goes to the terminal must not land in the middle of the line.
TEST_F(ProgressReportTest, LineIsTakenAwayBeforeMessages) {
  now_ += milliseconds(300);
  file("a");
  out_.str("");
  file("gone", IdentifyCode::cannotOpen);
  EXPECT_EQ(out_.str(), "\r\x1b[K[file gone]");
  now_ += milliseconds(300);
  file("b");
  out_.str("");
  progress_.directoryUnreadable("locked/", 13);
  EXPECT_EQ(out_.str(), "\r\x1b[K[unreadable locked/]");
}

TEST_F(ProgressReportTest, NothingIsErasedWhenNothingWasShown) {
  file("a");
  progress_.scanFinished(1);
  EXPECT_EQ(out_.str(), "[file a][finished 1]");
}

}  // namespace
}  // namespace zeph
