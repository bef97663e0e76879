/*
 * Tests a console session built over a scripted device. ScriptedConsole collects everything the
 * session writes in a string stream, feeds it keys one byte at a time from a script, and counts
 * each read. The tests check what the session records from the device, the colour and title
 * escapes it writes or holds back, the pager's pause and quit keys, and how control bytes in names
 * are shown. Tests change the session's options and line counter directly between calls, and the
 * session sees each change at its next call, so the order of those assignments and calls matters.
 */
#include "console/console_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zeph {
namespace {

// A session writing to a string, reading its keys from a script.
struct ScriptedConsole {
  // The device gets the stream, whether it is a terminal, whether it takes titles, a height of 30
  // and a width of 100, the key reader, and a value-initialized last member.
  explicit ScriptedConsole(bool isTerminal, std::string keyScript = "", bool titles = true)
      : keys(std::move(keyScript)),
        session(options, ConsoleDevice{&out,
                                       isTerminal,
                                       titles,
                                       30,
                                       100,
                                       [this] {
                                         // Counted before the empty check, so keysRead tells how
                                         // often the session asked for a key, even past the end of
                                         // the script.
                                         ++keysRead;
                                         // An empty script reads as -1, which the pager treats
                                         // like any key other than q (see the "" case in
                                         // QuitKeysEndTheRunOthersContinue).
                                         if (keys.empty()) return -1;
                                         // Going through unsigned char keeps bytes above 0x7f at
                                         // 128 to 255, so none can turn negative and be mistaken
                                         // for -1.
                                         int key = static_cast<unsigned char>(keys.front());
                                         keys.erase(0, 1);
                                         return key;
                                       },
                                       {}}) {}

  // Returns and clears what was written, so each check sees only the output since the previous
  // one.
  std::string takeOutput() {
    std::string text = out.str();
    out.str("");
    return text;
  }

  // Declared before session because members are built in declaration order: options, the stream
  // and the key script must exist when the session is built from them.
  ScanOptions options;
  std::ostringstream out;
  std::string keys;
  int keysRead = 0;
  ConsoleSession session;
};

TEST(ConsoleSession, RecordsTheDevice) {
  ScriptedConsole terminal(true);
  EXPECT_EQ(terminal.session.windowHeight, 30);
  EXPECT_EQ(terminal.session.windowWidth, 100);
  EXPECT_FALSE(terminal.session.outputRedirected);
  EXPECT_EQ(terminal.session.lineCounter, 0);
  ScriptedConsole file(false);
  EXPECT_TRUE(file.session.outputRedirected);
  // Standard error is taken for redirected unless the device says otherwise.
  EXPECT_TRUE(terminal.session.errorsRedirected);
  ScanOptions options;
  // A default device with only errorsAreTerminal set isolates that one flag.
  ConsoleDevice device;
  device.errorsAreTerminal = true;
  EXPECT_FALSE(ConsoleSession(options, device).errorsRedirected);
}

// Whether colours suit the output is the run's choice, made before the session colours a line.
// On a terminal a colour lasts until the next line's; redirected, each line ends its own.
TEST(ConsoleSession, LineColourWheneverColoursAreOn) {
  ScriptedConsole terminal(true);
  // On a terminal, attribute 10 writes its colour escape and attribute 7 writes a plain reset.
  terminal.session.setLineColor(10);
  terminal.session.setLineColor(7);
  EXPECT_EQ(terminal.takeOutput(), "\x1b[92;49m\x1b[0m");
  std::string line = "x";
  terminal.session.setLineColor(10);
  terminal.session.writeLine(line);
  // No reset follows the text on a terminal: the colour stays set until the next line's colour.
  EXPECT_EQ(terminal.takeOutput(), "\x1b[92;49mx\n");
  terminal.options.colorOutput = false;
  terminal.session.setLineColor(10);
  // With colours off, a colour change writes nothing, because the session reads the options at
  // each call.
  EXPECT_EQ(terminal.takeOutput(), "");

  ScriptedConsole file(false);
  struct Case {
    std::int16_t attribute;
    std::string expected;
  };
  // When redirected, a coloured line closes with a reset before its newline, while attribute 7
  // only resets before the text.
  for (const Case& c : {Case{10, "\x1b[92;49mx\x1b[0m\n"}, Case{7, "\x1b[0mx\n"}}) {
    line = std::string(1, 'x');  // a new string: GCC 12 -Wrestrict alarms on = "x" here
    file.session.setLineColor(c.attribute);
    file.session.writeLine(line);
    EXPECT_EQ(file.takeOutput(), c.expected) << c.attribute;
  }
  file.session.setLineColor(12);
  file.session.lineEnd();
  // lineEnd alone still closes the colour, so an empty coloured line leaves no colour behind in
  // the file.
  EXPECT_EQ(file.takeOutput(), "\x1b[91;49m\x1b[0m\n");
  file.options.colorOutput = false;
  line = std::string(1, 'x');
  file.session.setLineColor(10);
  file.session.writeLine(line);
  EXPECT_EQ(file.takeOutput(), "x\n");
}

TEST(ConsoleSession, TitlesOnlyWhereTheTerminalTakesThem) {
  ScriptedConsole terminal(true);
  terminal.session.setTitle(kTitleProcessing);
  EXPECT_EQ(terminal.takeOutput(), "\x1b]2;Zephyra - Processing\a");
  ScriptedConsole dumb(true, "", false);
  dumb.session.setTitle(kTitleProcessing);
  EXPECT_EQ(dumb.takeOutput(), "");
  ScriptedConsole file(false, "", true);
  file.session.setTitle(kTitleProcessing);
  // Titles need both a terminal and a device that takes them: a file with titles allowed still
  // gets none.
  EXPECT_EQ(file.takeOutput(), "");
}

TEST(ConsoleSession, PagerPausesOncePageIsFull) {
  ScriptedConsole console(true, " x");
  console.options.pauseEvery = 2;
  console.session.lineCounter = 1;
  // With pauseEvery 2 and one line counted, the page is not full, so nothing is written and no key
  // is read.
  EXPECT_EQ(console.session.pauseIfPageFull(), PagerResult::proceed);
  EXPECT_EQ(console.takeOutput(), "");
  EXPECT_EQ(console.keysRead, 0);

  console.session.lineCounter = 2;
  EXPECT_EQ(console.session.pauseIfPageFull(), PagerResult::proceed);
  // A full page sets the waiting title, resets the colour, prompts, reads the space, and then
  // restores the processing title.
  EXPECT_EQ(console.takeOutput(),
            "\x1b]2;Zephyra - Waiting For Input\a\x1b[0m-- More --\n"
            "\x1b]2;Zephyra - Processing\a");
  // The counter restarts at zero after a pause, so the next page counts afresh.
  EXPECT_EQ(console.session.lineCounter, 0);

  // A scanning line can push the counter past the page; the pause still comes.
  console.session.lineCounter = 3;
  EXPECT_EQ(console.session.pauseIfPageFull(), PagerResult::proceed);
  // Two keys have now been read: the space earlier and 'x' here, which also continues.
  EXPECT_EQ(console.keysRead, 2);
  EXPECT_EQ(console.session.lineCounter, 0);
}

TEST(ConsoleSession, QuitKeysEndTheRunOthersContinue) {
  struct Case {
    std::string key;
    PagerResult result;
  };
  const Case cases[] = {
      {"q", PagerResult::quit},     {"Q", PagerResult::quit},    {" ", PagerResult::proceed},
      {"\n", PagerResult::proceed}, {"x", PagerResult::proceed}, {"", PagerResult::proceed},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(true, c.key);
    console.options.pauseEvery = 1;
    console.session.lineCounter = 1;
    // Only q and Q quit. Any other byte, and the -1 of an empty script, proceed. Every case reads
    // exactly one key and shows the prompt.
    EXPECT_EQ(console.session.pauseIfPageFull(), c.result) << "key " << c.key;
    EXPECT_EQ(console.keysRead, 1);
    EXPECT_NE(console.takeOutput().find("-- More --\n"), std::string::npos);
  }
}

TEST(ConsoleSession, PagerNeverWaitsWhenOffOrRedirected) {
  // Zero and negative pauseEvery both turn the pager off, even with the counter far past any page
  // and q waiting.
  for (int pauseEvery : {0, -1}) {
    ScriptedConsole console(true, "q");
    console.options.pauseEvery = pauseEvery;
    console.session.lineCounter = 1000;
    EXPECT_EQ(console.session.pauseIfPageFull(), PagerResult::proceed);
    EXPECT_EQ(console.keysRead, 0);
  }
  ScriptedConsole file(false, "q");
  file.options.pauseEvery = 1;
  file.session.lineCounter = 5;
  EXPECT_EQ(file.session.pauseIfPageFull(), PagerResult::proceed);
  EXPECT_EQ(file.keysRead, 0);
  EXPECT_EQ(file.takeOutput(), "");
  // When redirected, the pager neither prompts nor resets the counter.
  EXPECT_EQ(file.session.lineCounter, 5);
}

TEST(ConsoleSession, ControlBytesShownAsQuestionMarksOnlyOnATerminal) {
  const std::string name =
      "a\x1b[31mb\nc\x7f\xC3\xA9\xC2\x9B"
      "1m";
  ScriptedConsole terminal(true);
  // On a terminal, the escape byte, the newline, DEL and the two-byte C1 sequence each become one
  // '?' while the valid é stays. Redirected, the name passes unchanged.
  EXPECT_EQ(terminal.session.displayText(name), "a?[31mb?c?\xC3\xA9?1m");
  ScriptedConsole file(false);
  EXPECT_EQ(file.session.displayText(name), name);
}

}  // namespace
}  // namespace zeph
