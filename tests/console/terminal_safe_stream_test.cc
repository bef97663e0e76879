/*
 * Checks that TerminalSafeStream passes printable text, multibyte UTF-8 included, and newlines
 * through to the stream it wraps. Every other control byte is shown as '?', whether a single C0
 * byte, DEL or a C1 control in raw or two-byte UTF-8 form. The stream also forwards each write at
 * once.
 */
#include "console/terminal_safe_stream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zeph {
namespace {

// Each case writes its pieces one `<<` at a time, as messages are written.
TEST(TerminalSafeStream, LineEndsPassAndEveryOtherControlIsShownAsAQuestionMark) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string shown;
  };
  const Case cases[] = {
      {"bad switch message",
       {"zeph.cfg: error: bad switch \"/x\x1b]2;pwned\x07\"", "\n", "\n"},
       "zeph.cfg: error: bad switch \"/x?]2;pwned?\"\n\n"},
      {"several lines at once",
       {"a\x9b"
        "1m\nb\xc2\x9b"
        "2J\r\n"},
       "a?1m\nb?2J?\n"},
      {"a C1 control cut in two", {"\xc2", "\x9b"}, "??"},
      {"tab and delete", {"\t\x7f"}, "??"},
      {"text of any script",
       {"r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\n"},
       "r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream target;
    TerminalSafeStream safe(target);
    for (const std::string& piece : c.pieces) safe << piece;
    EXPECT_EQ(target.str(), c.shown) << c.what;
  }
}

TEST(TerminalSafeStream, HoldsNothingBackSoDirectWritesKeepTheirPlace) {
  std::ostringstream target;
  TerminalSafeStream safe(target);
  safe << "Reading datafile... ";
  // Written straight to target between two safe writes, this escape must come out unchanged and in
  // its place, which holds only if safe keeps nothing buffered.
  target << "\x1b[0m";
  safe << 'x' << 42 << std::endl;
  EXPECT_EQ(target.str(), "Reading datafile... \x1b[0mx42\n");
}

}  // namespace
}  // namespace zeph
