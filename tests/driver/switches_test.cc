/*
 * Tests applySwitch, which parses one switch token into a ScanOptions through a SwitchContext that
 * also carries the window height. A table applies token sequences to fresh defaults as if they
 * came from the command line or from a configuration file. It then compares whether the last token
 * was accepted and each listed option field. Separate tests check that "/u" clears textDetection,
 * and that noColorRequested reads NO_COLOR while defaultScanOptions ignores it.
 */
#include "driver/switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace zeph {
namespace {

// Given to every SwitchContext; "/p" with no number or with 0 sets pauseEvery to this minus one,
// so 39.
constexpr int kWindowHeight = 40;

// Each case applies its tokens, in order, to the defaults; `accepted` is the result of the last.
struct SwitchCase {
  std::vector<std::string> tokens;
  bool fromConfigFile;
  bool accepted;
  ScanOptions expected;
  bool textDetection = true;
};

// Builds the defaults and applies one change, so an expected value differs from the defaults only
// where the lambda says; capture-free lambdas convert to this function pointer.
ScanOptions with(void (*change)(ScanOptions&)) {
  ScanOptions options;
  change(options);
  return options;
}

// textDetection is left out here because the table loop and the "/u" test check it on their own.
void expectSameOptions(const ScanOptions& actual, const ScanOptions& expected,
                       const std::string& label) {
  EXPECT_EQ(actual.delimiter, expected.delimiter) << label;
  EXPECT_EQ(actual.nameWidth, expected.nameWidth) << label;
  EXPECT_EQ(actual.recursionDepth, expected.recursionDepth) << label;
  EXPECT_EQ(actual.checkPatternFiles, expected.checkPatternFiles) << label;
  EXPECT_EQ(actual.colorOutput, expected.colorOutput) << label;
  EXPECT_EQ(actual.defaultMask, expected.defaultMask) << label;
  EXPECT_EQ(actual.pauseEvery, expected.pauseEvery) << label;
  EXPECT_EQ(actual.pauseWhenFinished, expected.pauseWhenFinished) << label;
  EXPECT_EQ(actual.outputFormat, expected.outputFormat) << label;
  EXPECT_EQ(actual.fileLists, expected.fileLists) << label;
}

TEST(Switches, EveryRuleOfTheTable) {
  const ScanOptions defaults;
  // Forty characters, used to show the mask being cut to 31.
  const std::string longMask(40, 'm');
  const SwitchCase cases[] = {
      // Toggles: exactly the two characters, any case; twice cancels out.
      {{"/c"}, false, true, with([](ScanOptions& o) { o.colorOutput = false; })},
      {{"/C"}, true, true, with([](ScanOptions& o) { o.colorOutput = false; })},
      {{"/c", "/c"}, false, true, defaults},
      {{"/cx"}, false, false, defaults},
      {{"/f"}, false, true, with([](ScanOptions& o) { o.pauseWhenFinished = true; })},
      {{"/f", "/F"}, true, true, defaults},
      {{"/f1"}, true, false, defaults},
      {{"/nu"}, false, true, with([](ScanOptions& o) { o.checkPatternFiles = false; })},
      {{"/NU"}, true, true, with([](ScanOptions& o) { o.checkPatternFiles = false; })},
      {{"/nu", "/nU"}, false, true, defaults},
      {{"/n"}, false, false, defaults},
      {{"/nux"}, false, false, defaults},
      // "/nc" is the driver's; here it is only accepted from the command line.
      {{"/nc"}, false, true, defaults},
      {{"/NC"}, false, true, defaults},
      {{"/nc"}, true, false, defaults},
      // Text values with the quote rule and the 7 and 31 character cuts.
      {{"/d"}, false, true, with([](ScanOptions& o) { o.delimiter = ""; })},
      {{"/D -> "}, false, true, with([](ScanOptions& o) { o.delimiter = " -> "; })},
      {{"/d\"; \""}, false, true, with([](ScanOptions& o) { o.delimiter = "; "; })},
      {{"/d\"abc"}, true, true, with([](ScanOptions& o) { o.delimiter = "ab"; })},
      {{"/d\""}, true, true, with([](ScanOptions& o) { o.delimiter = ""; })},
      {{"/d\"\""}, true, true, with([](ScanOptions& o) { o.delimiter = ""; })},
      {{"/d123456789"}, false, true, with([](ScanOptions& o) { o.delimiter = "1234567"; })},
      {{"/d\"1234567890\""}, true, true, with([](ScanOptions& o) { o.delimiter = "1234567"; })},
      {{"/m*.txt"}, true, true, with([](ScanOptions& o) { o.defaultMask = "*.txt"; })},
      {{"/M\"a b\""}, true, true, with([](ScanOptions& o) { o.defaultMask = "a b"; })},
      {{"/m" + longMask}, true, true, with([](ScanOptions& o) {
         // The 40-character mask after the 31-character cut.
         o.defaultMask = std::string(31, 'm');
       })},
      {{"/m*.txt"}, false, false, defaults},
      // Output formats: three words in any case, from both sources; the last one given wins.
      {{"/ojson"}, false, true, with([](ScanOptions& o) { o.outputFormat = OutputFormat::json; })},
      {{"/OCSV"}, true, true, with([](ScanOptions& o) { o.outputFormat = OutputFormat::csv; })},
      {{"/ocsv", "/oText"}, false, true, defaults},
      {{"/o"}, false, false, defaults},
      {{"/oxml"}, true, false, defaults},
      {{"/ojsonl"}, false, false, defaults},
      {{"/ojson", "/o json"}, false, false, with([](ScanOptions& o) {
         // The second token is rejected, so `accepted` is false, yet the json set by the first
         // token stays.
         o.outputFormat = OutputFormat::json;
       })},
      // File lists: the command line only, any name taken as it is, each kept in order.
      {{"/@list", "/@-"}, false, true, with([](ScanOptions& o) {
         // Each "/@" adds one name and keeps the order given: "list", then "-".
         o.fileLists = {"list", "-"};
       })},
      {{"/@\"a b\""}, false, true, with([](ScanOptions& o) { o.fileLists = {"\"a b\""}; })},
      {{"/@"}, false, false, defaults},
      {{"/@list"}, true, false, defaults},
      // Numbers read the way atoi reads them; "/p" with 0 takes the window height.
      {{"/p"}, false, true, with([](ScanOptions& o) { o.pauseEvery = kWindowHeight - 1; })},
      {{"/p0"}, true, true, with([](ScanOptions& o) { o.pauseEvery = kWindowHeight - 1; })},
      {{"/p5"}, false, true, with([](ScanOptions& o) { o.pauseEvery = 5; })},
      {{"/P10x"}, false, true, with([](ScanOptions& o) { o.pauseEvery = 10; })},
      {{"/p-1"}, false, true, with([](ScanOptions& o) { o.pauseEvery = -1; })},
      {{"/r"}, false, true, with([](ScanOptions& o) { o.recursionDepth = 0; })},
      {{"/r1"}, false, true, with([](ScanOptions& o) { o.recursionDepth = 1; })},
      {{"/R-2"}, false, true, with([](ScanOptions& o) { o.recursionDepth = -2; })},
      {{"/w"}, false, true, with([](ScanOptions& o) { o.nameWidth = 0; })},
      {{"/wx"}, false, true, with([](ScanOptions& o) { o.nameWidth = 0; })},
      {{"/w+12"}, false, true, with([](ScanOptions& o) { o.nameWidth = 12; })},
      {{"/w 7"}, true, true, with([](ScanOptions& o) { o.nameWidth = 7; })},
      {{"/w30", "/w10"}, false, true, with([](ScanOptions& o) { o.nameWidth = 10; })},
      // A width sizes every result line, and a configuration file can come from anywhere.
      {{"/w1024"}, true, true, with([](ScanOptions& o) { o.nameWidth = 1024; })},
      {{"/w1025"}, true, true, with([](ScanOptions& o) { o.nameWidth = kMaxNameWidth; })},
      {{"/w2147483647"}, true, true, with([](ScanOptions& o) { o.nameWidth = kMaxNameWidth; })},
      {{"/w99999999999"}, false, true, with([](ScanOptions& o) { o.nameWidth = kMaxNameWidth; })},
      {{"/w-99999999999"}, false, true, with([](ScanOptions& o) {
         // A positive overflow becomes kMaxNameWidth, as the cases above show, while this negative
         // one becomes the smallest 32-bit int.
         o.nameWidth = std::numeric_limits<std::int32_t>::min();
       })},
      // Not switches at all.
      {{"/h"}, false, false, defaults},
      {{"/?"}, true, false, defaults},
      {{"/x"}, false, false, defaults},
      {{"/1"}, false, false, defaults},
      {{"/"}, false, false, defaults},
      {{"c"}, false, false, defaults},
      {{""}, true, false, defaults},
  };
  // Each case starts from fresh defaults, and `accepted` holds the result of only its last token.
  for (const SwitchCase& c : cases) {
    ScanOptions options;
    SwitchContext context{options, kWindowHeight};
    bool accepted = false;
    // The label names the source and every token, so a failure shows which case broke.
    std::string label = (c.fromConfigFile ? "file:" : "command line:");
    for (const std::string& token : c.tokens) {
      accepted = applySwitch(context, token, c.fromConfigFile);
      label += " " + token;
    }
    EXPECT_EQ(accepted, c.accepted) << label;
    expectSameOptions(options, c.expected, label);
    // No token in the table touches textDetection, so it must stay on after every case.
    EXPECT_TRUE(options.textDetection) << label;
  }
}

// "/u" clears textDetection from either source, and a second "/U" leaves it off, unlike the
// toggles that cancel out.
TEST(Switches, UClearsTextDetectionAndRepeatingKeepsItOff) {
  for (bool fromConfigFile : {false, true}) {
    ScanOptions options;
    SwitchContext context{options, kWindowHeight};
    EXPECT_TRUE(applySwitch(context, "/u", fromConfigFile));
    EXPECT_FALSE(options.textDetection);
    EXPECT_TRUE(applySwitch(context, "/U", fromConfigFile));
    EXPECT_FALSE(options.textDetection);
    // Anything after "u" makes the token invalid.
    EXPECT_FALSE(applySwitch(context, "/ux", fromConfigFile));
  }
}

// The environment is applied after the switches (so "/c" cannot turn colours on under it); the
// defaults themselves leave colours on.
TEST(Switches, NoColorEnvironmentCountsOnlyWhenNotEmpty) {
  // The tester's own NO_COLOR is saved here and restored at the end, so later tests see it
  // unchanged.
  const char* saved = std::getenv("NO_COLOR");
  std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("NO_COLOR", "1", 1);
  EXPECT_TRUE(noColorRequested());
  // Even with NO_COLOR set to "1", the defaults keep colours on, because the environment is
  // applied after the switches.
  EXPECT_TRUE(defaultScanOptions().colorOutput);
  ::setenv("NO_COLOR", "", 1);
  EXPECT_FALSE(noColorRequested());
  ::unsetenv("NO_COLOR");
  EXPECT_FALSE(noColorRequested());
  // The variable is put back only if it was set before; otherwise the unsetenv above already left
  // it absent.
  if (saved != nullptr) ::setenv("NO_COLOR", savedValue.c_str(), 1);
}

}  // namespace
}  // namespace zeph
