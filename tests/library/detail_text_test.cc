/*
 * Checks that appendDetailText adds a Detail's facts to the end of an existing description, each
 * as ", " and a wording. The expected texts follow the wording of the `file` tool.
 */
#include "library/detail_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeph {
namespace {

TEST(DetailText, WordsEachFactAsFileDoes) {
  struct Case {
    Detail detail;
    std::string text;
  };
  // An empty Detail adds nothing. False flags do not all read alike: in the first case "debug"
  // "false" adds no words and "stripped" "true" adds ", stripped", but in the second "debug"
  // "true" gives "with debug_info" and "stripped" "false" gives "not stripped". Keys with no
  // wording of their own are spelled with spaces for underscores.
  const std::vector<Case> cases{
      {{}, ""},
      {{{"bits", "64"},
        {"endian", "little"},
        {"machine", "x86_64"},
        {"kind", "pie executable"},
        {"linking", "dynamic"},
        {"interpreter", "/lib64/ld-linux-x86-64.so.2"},
        {"debug", "false"},
        {"stripped", "true"}},
       ", 64-bit LSB x86_64, pie executable, dynamically linked, interpreter "
       "/lib64/ld-linux-x86-64.so.2, stripped"},
      {{{"bits", "32"},
        {"endian", "big"},
        {"kind", "relocatable"},
        {"debug", "true"},
        {"stripped", "false"}},
       ", 32-bit MSB, relocatable, with debug_info, not stripped"},
      {{{"linking", "static"}, {"os", "freebsd"}, {"build_id", "ab12"}},
       ", statically linked, for freebsd, BuildID ab12"},
      {{{"bits", "64"},
        {"machine", "aarch64"},
        {"subsystem", "efi application"},
        {"dll", "false"},
        {"dotnet", "true"}},
       ", 64-bit aarch64, efi application subsystem, .NET assembly"},
      {{{"dll", "true"}, {"dotnet", "false"}}, ", DLL"},
      // Keys without a wording of their own.
      {{{"sample_rate", "44100"}, {"interlaced", "true"}, {"has_alpha", "false"}},
       ", sample rate 44100, interlaced, no alpha"},
      {{{"version", "1.7"}, {"encrypted", "false"}}, ", version 1.7, not encrypted"},
      {{{"mtime", "2020-01-02T03:04:05Z"}, {"name", "hello.txt"}},
       ", last modified 2020-01-02T03:04:05Z, name hello.txt"},
  };
  for (const Case& test : cases) {
    // A non-empty prefix shows the facts are appended after the text already there, not written
    // over it.
    std::string text = "Name (.ext)";
    appendDetailText(text, test.detail);
    EXPECT_EQ(text, "Name (.ext)" + test.text);
  }
}

}  // namespace
}  // namespace zeph
