// The MIME forms of a result line: what a later --mime-type or --mime prints in place of the
// result text.
#include <gtest/gtest.h>

#include <string>

#include "console/scan_options.h"
#include "console/scan_report.h"

namespace zeph {
namespace {

// One result, with the text expected from each of the two MIME content forms.
struct MimeTextCase {
  IdentifyResult result;
  std::string mimeType;
  std::string withParameters;
};

TEST(MimeResultText, TypeAloneOrWithTheTextsCharset) {
  FormatRecord pdf("PDF document", ".pdf", 0, "application/pdf");
  FormatRecord text("Text file", "", 0, "text/plain");
  FormatRecord untyped("Own format", ".own", 0);
  // The charset parameter appears only for a known charset. A record with no MIME type and an
  // unknown format both fall back to application/octet-stream, while a file that cannot be opened
  // keeps its error text in either form.
  const MimeTextCase kCases[] = {
      {{IdentifyCode::identified, &pdf}, "application/pdf", "application/pdf"},
      {{IdentifyCode::doubtful, &pdf}, "application/pdf", "application/pdf"},
      {{IdentifyCode::identified, &text, 0, TextCharset::utf8},
       "text/plain",
       "text/plain; charset=utf-8"},
      {{IdentifyCode::identified, &text, 0, TextCharset::unknown}, "text/plain", "text/plain"},
      {{IdentifyCode::identified, &untyped},
       "application/octet-stream",
       "application/octet-stream"},
      {{IdentifyCode::unknownFormat, nullptr},
       "application/octet-stream",
       "application/octet-stream"},
      {{IdentifyCode::cannotOpen, nullptr}, "! can not open file !", "! can not open file !"},
  };
  for (const MimeTextCase& row : kCases) {
    EXPECT_EQ(resultText(row.result, ResultContent::mimeType), row.mimeType);
    EXPECT_EQ(resultText(row.result, ResultContent::mimeWithParameters), row.withParameters);
  }
  // Outside the MIME forms, a doubtful result keeps its "(?)" mark, which both MIME forms drop.
  EXPECT_EQ(resultText({IdentifyCode::doubtful, &pdf}), "PDF document (.pdf) (?)");
}

TEST(MimeResultText, NothingForAFileThatCannotBeOpened) {
  // Only a file that cannot be opened has no type; an unknown format still gets the generic one.
  EXPECT_FALSE(mimeTypeOf({IdentifyCode::cannotOpen, nullptr}).has_value());
  EXPECT_EQ(mimeTypeOf({IdentifyCode::unknownFormat, nullptr}), "application/octet-stream");
}

// Identification skips the charset for a run that passes this test, so every form that prints
// one must pass it.
TEST(MimeResultText, OnlyRecordsAndTheParametersFormShowACharset) {
  struct Case {
    OutputFormat format;
    ResultContent content;
    bool shows;
  };
  // Plain text output skips the charset for the text and mimeType contents. JSON and CSV records
  // show it whatever the content.
  const Case kCases[] = {
      {OutputFormat::text, ResultContent::text, false},
      {OutputFormat::text, ResultContent::mimeType, false},
      {OutputFormat::text, ResultContent::mimeWithParameters, true},
      {OutputFormat::json, ResultContent::text, true},
      {OutputFormat::csv, ResultContent::text, true},
      {OutputFormat::json, ResultContent::mimeType, true},
  };
  for (const Case& row : kCases) {
    ScanOptions options;
    options.outputFormat = row.format;
    options.resultContent = row.content;
    // The enums are cast to int so that a failure can print which row it was.
    EXPECT_EQ(showsCharset(options), row.shows)
        << static_cast<int>(row.format) << " " << static_cast<int>(row.content);
  }
}

}  // namespace
}  // namespace zeph
