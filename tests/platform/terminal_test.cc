#include "platform/terminal.h"

#include <gtest/gtest.h>

namespace zeph::platform {
namespace {

TEST(Terminal, ConsoleAttributesBecomeAnsiColours) {
  struct Case {
    std::int16_t attribute;
    std::string_view sequence;
  };
  const Case cases[] = {
      {7, "\x1b[0m"},          // neutral: the terminal's own colours
      {0x107, "\x1b[0m"},      // bits above the colours do not count
      {10, "\x1b[92;49m"},     // light green on black
      {2, "\x1b[32;49m"},      // green
      {12, "\x1b[91;49m"},     // light red
      {4, "\x1b[31;49m"},      // red
      {9, "\x1b[94;49m"},      // light blue
      {1, "\x1b[34;49m"},      // blue
      {14, "\x1b[93;49m"},     // yellow = red + green
      {3, "\x1b[36;49m"},      // cyan = green + blue
      {5, "\x1b[35;49m"},      // magenta = red + blue
      {15, "\x1b[97;49m"},     // white
      {8, "\x1b[90;49m"},      // dark grey
      {0, "\x1b[30;49m"},      // black on the default background
      {0x1F, "\x1b[97;44m"},   // white on blue
      {0x70, "\x1b[30;47m"},   // black on light grey
      {0x4E, "\x1b[93;41m"},   // yellow on red
      {0x80, "\x1b[30;100m"},  // black on dark grey
      {0xA0, "\x1b[30;102m"},  // black on light green
      {-1, "\x1b[97;107m"},    // all bits: white on bright white
  };
  for (const Case& c : cases) EXPECT_EQ(colorSequence(c.attribute), c.sequence) << c.attribute;
}

TEST(Terminal, TitleSequenceCannotBeEndedEarly) {
  EXPECT_EQ(titleSequence("Zephyra - Processing"), "\x1b]2;Zephyra - Processing\a");
  EXPECT_EQ(titleSequence("a\ab\x1b"
                          "c\x7f"),
            "\x1b]2;a?b?c?\a");
  EXPECT_EQ(titleSequence("\xC2\x9B"
                          "2J\xC3\xA9"),
            "\x1b]2;?2J\xC3\xA9\a");
}

}  // namespace
}  // namespace zeph::platform
