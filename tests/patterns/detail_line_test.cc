// Detail lines: the fields and readers the compiler takes, what it refuses and with which
// diagnostic, and how the fields reach the datafile, the catalogue dump and the buffers.
#include "patterns/detail_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/catalogue_dump.h"
#include "formats/datafile_fixtures.h"
#include "formats/detail_property.h"
#include "patterns/diagnostics.h"
#include "patterns/pattern_compiler.h"
#include "patterns/property_line.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using P = PropertyResult;

// The fields a format carries, in the pattern-file form a listing shows them in.
std::vector<std::string> fieldTexts(const FormatRecord& format) {
  std::vector<std::string> texts;
  // A format with no detail lines lists nothing.
  std::optional<std::string_view> value = format.properties.find(kDetailFieldsProperty);
  if (!value) return texts;
  // A stored value that does not decode fails the test here; the empty fallback below then lists
  // no fields.
  std::optional<std::vector<DetailFieldSpec>> fields = decodeDetailFields(*value);
  EXPECT_TRUE(fields.has_value());
  for (const DetailFieldSpec& field : fields.value_or(std::vector<DetailFieldSpec>{})) {
    texts.push_back(field.key + " = " + detailFieldText(field));
  }
  return texts;
}

// One row: a detail line, its result, and its listed form, which is empty for refused rows.
struct FieldCase {
  std::string line;
  PropertyResult result;
  // The field as listed when accepted.
  std::string listed;
};

TEST(DetailLine, ReadsAFieldOrRefusesIt) {
  // Listed forms show normalisation: "Detail" is read case-insensitively, and hex prints in
  // decimal (0x12 gives 18, 0x10 gives 16). Bounds, traced from the rows: u8@1048575 is accepted
  // but u16le@1048575 is refused because its second byte lands at 1048576. Likewise u32le@-65535
  // passes, while u32le@-2 and text@-3:4 are refused because they would run past the file's end. A
  // 33-character key and a text length of 65 are both refused.
  const FieldCase cases[] = {
      {"detail width = u32be@16", P::accepted, "width = u32be@16"},
      {"Detail  width=u16le@0x12", P::accepted, "width = u16le@18"},
      {"detail version = text@5:3", P::accepted, "version = text@5:3"},
      {"detail size = u32le@-4", P::accepted, "size = u32le@-4"},
      {"detail bits = u8@4 {1: 32, 2: 64}", P::accepted, "bits = u8@4 {1: 32, 2: 64}"},
      {"detail kind = u8@4 {0x10: shared object, *: *}", P::accepted,
       "kind = u8@4 {16: shared object, *: *}"},
      {"detail channels = u8@20 >> 1 & 7 + 1", P::accepted, "channels = u8@20 >> 1 & 7 + 1"},
      {"detail year = u16be@0 - 1900 in 0..200", P::accepted, "year = u16be@0 - 1900 in 0..200"},
      {"detail height = i32le@22 in -100..100", P::accepted, "height = i32le@22 in -100..100"},
      {"detail os = text@0:4 {UNIX: unix, *: other}", P::accepted,
       "os = text@0:4 {UNIX: unix, *: other}"},
      {"detail last = u8@1048575", P::accepted, "last = u8@1048575"},
      {"detail far = u32le@-65535", P::accepted, "far = u32le@-65535"},
      // Keys.
      {"detail Width = u8@0", P::badDetailKey, ""},
      {"detail 2nd = u8@0", P::badDetailKey, ""},
      {"detail a-b = u8@0", P::badDetailKey, ""},
      {"detail abcdefghijklmnopqrstuvwxyz0123456 = u8@0", P::badDetailKey, ""},
      // Types and lengths.
      {"detail w = u24be@0", P::badDetailType, ""},
      {"detail w = u32@0", P::badDetailType, ""},
      {"detail w = 16", P::badDetailType, ""},
      {"detail v = text@5", P::badDetailType, ""},
      {"detail v = text@5:0", P::badDetailType, ""},
      {"detail v = text@5:65", P::badDetailType, ""},
      // Offsets.
      {"detail w = u8@", P::badDetailOffset, ""},
      {"detail w = u8@1048576", P::badDetailOffset, ""},
      {"detail w = u16le@1048575", P::badDetailOffset, ""},
      {"detail w = u8@-65536", P::badDetailOffset, ""},
      {"detail w = u32le@-2", P::badDetailOffset, ""},
      {"detail v = text@-3:4", P::badDetailOffset, ""},
      {"detail w = u8@ten", P::badDetailOffset, ""},
      // The arithmetic and the range.
      {"detail w = u8@0 >> 32", P::badDetailField, ""},
      {"detail w = u8@0 & 0x100000000", P::badDetailField, ""},
      {"detail w = u8@0 in 5..1", P::badDetailField, ""},
      {"detail w = u8@0 in 5", P::badDetailField, ""},
      {"detail w = u8@0 junk", P::badDetailField, ""},
      {"detail v = text@0:2 >> 1", P::badDetailField, ""},
      // Tables.
      {"detail w = u8@0 {1: one", P::badDetailTable, ""},
      {"detail w = u8@0 {1 one}", P::badDetailTable, ""},
      {"detail w = u8@0 {one: 1}", P::badDetailTable, ""},
      {"detail w = u8@0 {1: a, 1: b}", P::badDetailTable, ""},
      {"detail w = u8@0 {1: a, 0x1: b}", P::badDetailTable, ""},
      {"detail w = u8@0 {1: }", P::badDetailTable, ""},
      {"detail w = u8@0 {1: a{b}", P::badDetailTable, ""},
      {"detail w = u8@0 {1: abcdefghijklmnopqrstuvwxyz0123456}", P::badDetailTable, ""},
      // Not a detail line at all.
      {"details = jpeg", P::unknownProperty, ""},
      {"detail w =", P::syntaxError, ""},
  };
  // SCOPED_TRACE labels each failure with its line. Every row starts from a fresh format, and
  // whatever the result, the properties must still pass propertiesViolation, so a refused line
  // leaves nothing half-written.
  for (const FieldCase& row : cases) {
    SCOPED_TRACE(row.line);
    FormatRecord format("F", "", 0);
    EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
    std::vector<std::string> expected;
    if (!row.listed.empty()) expected.push_back(row.listed);
    EXPECT_EQ(fieldTexts(format), expected);
    EXPECT_EQ(propertiesViolation(format.properties), "");
  }
}

TEST(DetailLine, TableOf33RowsIsRefused) {
  std::string table = "detail w = u8@0 {";
  // Rows 0 through 32 make 33, one above the 32-row limit the diagnostic states; the last row
  // closes with "}" instead of ", ".
  for (int row = 0; row < 33; ++row) table += std::to_string(row) + ": x" + (row < 32 ? ", " : "}");
  FormatRecord format("F", "", 0);
  EXPECT_EQ(parsePropertyLine(format, table), P::badDetailTable);
}

TEST(DetailLine, FieldsKeepTheirOrderAndTheFirstOfAName) {
  FormatRecord format("F", "", 0);
  EXPECT_EQ(parsePropertyLine(format, "detail width = u16le@6"), P::accepted);
  EXPECT_EQ(parsePropertyLine(format, "detail height = u16le@8"), P::accepted);
  // The second width is refused, and the first keeps both its place and its u16le@6 reading.
  EXPECT_EQ(parsePropertyLine(format, "detail width = u32be@16"), P::duplicateDetailField);
  EXPECT_EQ(fieldTexts(format), (std::vector<std::string>{"width = u16le@6", "height = u16le@8"}));
  // Adds f2 up to f(kMaxDetailFields − 1), filling the format to kMaxDetailFields, so the next
  // field is refused and the count stays at the maximum.
  for (std::size_t index = 2; index < kMaxDetailFields; ++index) {
    ASSERT_EQ(parsePropertyLine(format, "detail f" + std::to_string(index) + " = u8@0"),
              P::accepted);
  }
  EXPECT_EQ(parsePropertyLine(format, "detail one_more = u8@0"), P::tooManyDetailFields);
  EXPECT_EQ(fieldTexts(format).size(), kMaxDetailFields);
}

TEST(DetailLine, NamesAReaderOfTheProgram) {
  FormatRecord format("F", "", 0);
  // A detail line without a key names a reader; "Jpeg" is stored lower-cased.
  EXPECT_EQ(parsePropertyLine(format, "detail = Jpeg"), P::accepted);
  EXPECT_EQ(format.properties.find(kDetailReaderProperty), "jpeg");
  // A second reader is a duplicate, and the first one stays.
  EXPECT_EQ(parsePropertyLine(format, "detail = png"), P::duplicateProperty);
  EXPECT_EQ(format.properties.find(kDetailReaderProperty), "jpeg");
  FormatRecord other("G", "", 0);
  // An unknown reader stores nothing at all.
  EXPECT_EQ(parsePropertyLine(other, "detail = exif"), P::unknownDetailReader);
  EXPECT_TRUE(other.properties.empty());
}

// The diagnostic of an unknown reader lists the readers there are.
TEST(DetailLine, UnknownReaderMessageNamesEveryReader) {
  std::optional<CompilerMessageText> text = propertyMessageText(P::unknownDetailReader);
  ASSERT_TRUE(text.has_value());
  // The message must name each word in kDetailReaderWords, so a reader added to that list shows up
  // in the diagnostic.
  for (std::string_view word : kDetailReaderWords) {
    EXPECT_NE(text->text.find(word), std::string_view::npos) << word;
  }
}

TEST(DetailLine, DiagnosticsNameFileLineAndKind) {
  testing::TempDir directory;
  directory.write("main.pat",
                  "[A]\n"                              // 1
                  "extension = .a\n"                   // 2
                  "0:2 = \"AB\"\n"                     // 3
                  "detail width = u16le@2\n"           // 4
                  "detail width = u16le@4\n"           // 5
                  "detail depth = u12@6\n"             // 6
                  "detail name = text@-2:4\n"          // 7
                  "detail mode = u8@8 {1: a, 1: b}\n"  // 8
                  "detail = exif\n"                    // 9
                  "detail Kind = u8@0\n");             // 10
  FormatCatalogue catalogue;
  std::ostringstream output;
  PatternCompiler compiler(catalogue, directory.path() + "/", &output);
  // Errors in property lines do not make compileFile fail; the format is still compiled.
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  // The duplicate field is only a warning, while every other bad line is an error; each message
  // carries the file name and line number.
  EXPECT_EQ(
      output.str(),
      "main.pat(5): warning: duplicate detail field (the first one stands)\n"
      "main.pat(6): error: bad detail type (u8, u16le, u16be, u32le, u32be, i16le, i16be, i32le, "
      "i32be or text@offset:length with a length of 1 to 64)\n"
      "main.pat(7): error: bad detail offset (-65535 to 1048575, the field within the file's "
      "first 1048576 or last 65535 bytes)\n"
      "main.pat(8): error: bad detail table ({value: word, ...}: at most 32 rows, each value "
      "once, words of 1 to 32 printable characters)\n"
      "main.pat(9): error: unknown detail reader (aiff, bmp, ebml, gif, gzip, heif, ico, jpeg, "
      "jpeg2000, mp3, netpbm, pcx, pdf, png, sfnt, tiff, wave, webp or zip)\n"
      "main.pat(10): error: bad detail key (1 to 32 lower-case letters, digits and _, a letter "
      "first)\n");
  ASSERT_EQ(catalogue.startList.size(), 1u);
  EXPECT_EQ(fieldTexts(*catalogue.startList[0]), std::vector<std::string>{"width = u16le@2"});
}

// The catalogue's buffers hold the bytes its fields read, though no format's extents grow.
TEST(DetailLine, FieldsRaiseTheBuffersButNotTheExtents) {
  // u32be@3000 needs bytes up to 3004, and text@-200:8 needs the last 200 bytes.
  testing::TempDir directory;
  directory.write("main.pat",
                  "[A]\n"
                  "extension = .a\n"
                  "0:2 = \"AB\"\n"
                  "detail far = u32be@3000\n"
                  "detail last = text@-200:8\n");
  FormatCatalogue catalogue;
  std::ostringstream output;
  PatternCompiler compiler(catalogue, directory.path() + "/", &output);
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  EXPECT_EQ(output.str(), "");
  ASSERT_EQ(catalogue.startList.size(), 1u);
  // The extents still cover only the two head bytes of "0:2" and nothing at the tail, while the
  // buffers below grow to hold the fields' bytes.
  EXPECT_EQ(catalogue.startList[0]->headExtent, 2u);
  EXPECT_EQ(catalogue.startList[0]->tailExtent, 0u);
  EXPECT_GE(catalogue.headBufferSize, 3004u);
  EXPECT_GE(catalogue.tailBufferSize, 200u);
}

// DatafileRoundTrip supplies compileFormat, save and load.
class DetailDatafile : public DatafileRoundTrip {};

// Optional properties: a program that does not know them still loads the datafile; one that
// does gets the fields back as they were, and the dump lists them in their pattern-file form.
TEST_F(DetailDatafile, FieldsSurviveARoundTripAndShowInTheDump) {
  EXPECT_FALSE(isRequiredProperty(kDetailFieldsProperty));
  EXPECT_FALSE(isRequiredProperty(kDetailReaderProperty));
  FormatCatalogue catalogue;
  catalogue.appendFormat(AnchorList::start,
                         compileFormat("Picture", {"0:4 = \"PICT\"", "detail = png",
                                                   "detail width = u32be@16 in 1..0x7FFFFFFF",
                                                   "detail colour = u8@25 {0: grey, 2: rgb}"}));
  catalogue.appendFormat(AnchorList::start, compileFormat("Other", {"0:4 = \"OTHR\""}));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  // The first format's properties must come back exactly as saved, and the second, which declared
  // no detail lines, must come back with none.
  std::optional<FormatCatalogue> loaded = load(save(catalogue));
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->startList.size(), 2u);
  EXPECT_EQ(loaded->startList[0]->properties, catalogue.startList[0]->properties);
  EXPECT_TRUE(loaded->startList[1]->properties.empty());
  // The dump keeps the fields in declared order under "detail", printing 0x7FFFFFFF as 2147483647;
  // the reader appears separately under "detail-reader".
  std::string json = propertiesJson(loaded->startList[0]->properties);
  EXPECT_NE(json.find("\"key\":\"detail\",\"required\":false,\"value\":{\"width\":\"u32be@16 in "
                      "1..2147483647\",\"colour\":\"u8@25 {0: grey, 2: rgb}\"}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"key\":\"detail-reader\",\"required\":false,\"value\":\"png\""),
            std::string::npos)
      << json;
}

// A datafile whose field list is malformed is refused, as every broken property is.
TEST(DetailProperty, MalformedFieldListsBreakTheProperties) {
  DetailFieldSpec field;
  field.key = "width";
  field.type = DetailType::u16le;
  field.offset = 6;
  std::string good = encodeDetailFields(std::vector<DetailFieldSpec>{field});
  // An empty value, a trailing extra byte, a value cut short by one byte and a lone NUL byte must
  // each be reported as malformed.
  const std::string bad[] = {
      "",
      good + "x",
      good.substr(0, good.size() - 1),
      std::string(1, '\0'),
  };
  FormatProperties properties;
  properties.set(kDetailFieldsProperty, good);
  EXPECT_EQ(propertiesViolation(properties), "");
  for (const std::string& value : bad) {
    properties.set(kDetailFieldsProperty, value);
    EXPECT_EQ(propertiesViolation(properties), "malformed detail fields");
  }
  // This encoding is well framed but carries an upper-case key, so loading checks key rules and
  // not just framing.
  field.key = "Width";
  properties.set(kDetailFieldsProperty, encodeDetailFields(std::vector<DetailFieldSpec>{field}));
  EXPECT_EQ(propertiesViolation(properties), "malformed detail fields");
  // The good fields are restored so that only the reader word is at fault.
  properties.set(kDetailFieldsProperty, good);
  properties.set(kDetailReaderProperty, "exif");
  EXPECT_EQ(propertiesViolation(properties), "property value not one of its words");
}

}  // namespace
}  // namespace zeph
