// The program that wrote an office document, as its package states it: real documents from Debian's
// producers, and packages built here whose properties are missing, cut short or not text.
#include "identify/office_detail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "identify/byte_source.h"
#include "identify/identify_buffers.h"
#include "patterns/pattern_compiler.h"
#include "support/container_fixtures.h"
#include "support/indexed_identify.h"
#include "support/shipped_samples.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::sampleBytes;
using testing::shippedCatalogue;
using testing::shownDetail;
using testing_containers::FixtureMember;
using testing_containers::makeZip;

// Holds the record's display name and the detail flattened to one string; both stay empty when no
// record matches, so a missing identification shows up as a format mismatch.
struct Described {
  std::string format;
  std::string detail;
};

// The whole identification with detail, as an output that shows it asks for it.
Described describe(const Bytes& bytes) {
  // The same catalogue feeds both the buffers and the identification call below.
  const FormatCatalogue& catalogue = shippedCatalogue();
  IdentifyBuffers buffers(catalogue);
  MemoryByteSource source(bytes);
  IdentifyOptions options;
  // Detail is asked for explicitly, and every expected detail string in this file assumes it is
  // on.
  options.detail = true;
  IdentifyResult result = testing::identifyBytes(catalogue, buffers, source, options);
  // With no matching record, an empty result is returned instead of reading through a null record.
  if (result.record == nullptr) return {};
  // Pairs are joined with '|' in key=value form, giving strings such as
  // "application=X|application_version=15.0000", the form the expectations below use.
  return {std::string(result.record->nameText()), shownDetail(result.detail, '|')};
}

// A named input with the format name and flattened detail it must give; an empty detail means the
// identification added no pair at all.
struct OfficeCase {
  std::string name;
  Bytes bytes;
  std::string format;
  std::string detail;
};

// Lets gtest print a parameter by its case name instead of dumping the whole byte vector when a
// case fails.
void PrintTo(const OfficeCase& row, std::ostream* out) {
  *out << row.name;
}

class OfficeSample : public ::testing::TestWithParam<OfficeCase> {};

// Each shipped sample must give both the expected format and exactly the expected detail, with no
// extra pairs.
TEST_P(OfficeSample, NamesTheProgramThatWroteIt) {
  const OfficeCase& row = GetParam();
  Described described = describe(row.bytes);
  EXPECT_EQ(described.format, row.format);
  EXPECT_EQ(described.detail, row.detail);
}

// The producer string shared by several samples, so the rows below build their expected detail
// from one value.
constexpr const char* kLibreOffice =
    "LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2";

// The sample path doubles as the case name that PrintTo shows.
OfficeCase sample(const std::string& path, const std::string& format, const std::string& detail) {
  return {path, sampleBytes(path), format, detail};
}

// Made by LibreOffice and pandoc as the sample manifests say; the values checked with unzip.
INSTANTIATE_TEST_SUITE_P(
    Samples, OfficeSample,
    ::testing::Values(
        // pandoc's reference document keeps the properties Word wrote into it.
        sample("documents/letter.docx", "Word document",
               "application=Microsoft Word 12.0.0|application_version=12.0000"),
        sample("documents/table.xlsx", "Excel workbook",
               std::string("application=") + kLibreOffice + "|application_version=15.0000"),
        sample("containers/slides.pptx", "PowerPoint presentation",
               std::string("application=") + kLibreOffice + "|application_version=15.0000"),
        sample("containers/letter.docm", "Word macro-enabled document",
               std::string("application=") + kLibreOffice + "|application_version=15.0000"),
        sample("documents/letter.odt", "OpenDocument text",
               std::string("application=") + kLibreOffice),
        sample("documents/table.ods", "OpenDocument spreadsheet",
               std::string("application=") + kLibreOffice),
        sample("documents/formula.odf", "OpenDocument formula",
               std::string("application=") + kLibreOffice),
        // A flat document: its metadata is in the head identification read.
        sample("containers/letter.fodt", "Flat OpenDocument text",
               std::string("application=") + kLibreOffice),
        // Packages built by hand with no properties member at all.
        sample("containers/parts.docx", "Word document", ""),
        sample("documents/old.sxw", "StarOffice XML text", "")));

// Everything up to the root start tag of the extended-properties part; callers append the elements
// and the closing tag.
const std::string kProperties =
    "<?xml version=\"1.0\"?>\n<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">";

// A Word document whose package holds `extra` beside its main part.
Bytes wordWith(std::vector<FixtureMember> extra) {
  // The third field picks deflation, as wordWithProperties' flag shows; the main part is always
  // compressed.
  std::vector<FixtureMember> members{{"word/document.xml", "<w:document/>", true}};
  members.insert(members.end(), extra.begin(), extra.end());
  // The main part stays first and the extra members follow in the order given.
  return makeZip(members);
}

// Passing false stores the properties part uncompressed, so its text appears verbatim in the
// archive, which cutBefore depends on.
Bytes wordWithProperties(const std::string& body, bool deflated = true) {
  return wordWith({{"docProps/app.xml", kProperties + body + "</Properties>", deflated}});
}

// An OpenDocument text whose "meta.xml" holds `meta`.
Bytes odtWithMeta(const std::string& meta) {
  // The mimetype member is stored uncompressed and first, as OpenDocument packages place it;
  // meta.xml is deflated.
  return makeZip(
      {{"mimetype", "application/vnd.oasis.opendocument.text", false}, {"meta.xml", meta, true}});
}

// Cuts the archive partway into the first occurrence of `text`, so `text` must appear unencoded in
// the bytes.
Bytes cutBefore(Bytes bytes, const std::string& text) {
  std::string view(bytes.begin(), bytes.end());
  std::size_t at = view.find(text);
  // Flags a fixture whose text was not found, for example because its member was deflated.
  EXPECT_NE(at, std::string::npos);
  // Keeps half of the text, rounded down: for "Cut short", 9 bytes long, the archive ends 4 bytes
  // into it.
  bytes.resize(at + text.size() / 2);
  return bytes;
}

std::vector<OfficeCase> fixtures() {
  // 9000 bytes of notes push Application beyond the bytes read from a member, so only the
  // AppVersion ahead of it is expected.
  std::string farApplication =
      "<Notes>" + std::string(9000, 'x') + "</Notes><Application>Far</Application>";
  // The properties relationship targets an unusual path with a leading slash, puts its attributes
  // in another order and quotes them with single quotes; the member is named without the slash.
  std::string relationships =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/officeDocument\" Target=\"word/document.xml\"/>"
      "<Relationship Target='/props/extended.xml' Id='rId2' Type='http://schemas.openxmlformats."
      "org/officeDocument/2006/relationships/extended-properties'/></Relationships>";
  // An expected detail of "" marks values that are not reported whole: empty, holding a control
  // character, an unknown entity, a nested element, or cut off by the archive's end.
  return {
      {"both elements, stored",
       wordWithProperties(
           "<AppVersion>16.0000</AppVersion><Application>Microsoft Office Word</Application>",
           false),
       "Word document", "application=Microsoft Office Word|application_version=16.0000"},
      {"references and runs of white space",
       wordWithProperties("<Application>\n  Smith &amp; Sons &#x2014; Writer\t1 </Application>"),
       "Word document", "application=Smith & Sons \xE2\x80\x94 Writer 1"},
      {"a prefixed element of the properties' namespace",
       wordWithProperties("<ep:Application>Prefixed</ep:Application>"), "Word document",
       "application=Prefixed"},
      {"an empty and a self-closing element",
       wordWithProperties("<Application></Application><AppVersion/>"), "Word document", ""},
      {"a control character by reference",
       wordWithProperties("<Application>Bell&#7;</Application>"), "Word document", ""},
      {"a reference that is not one", wordWithProperties("<Application>A &nbsp; B</Application>"),
       "Word document", ""},
      {"an element whose end tag is another's",
       wordWithProperties("<Application>Open<b>x</b></Application>"), "Word document", ""},
      {"the properties past the bytes a member is read for",
       wordWithProperties("<AppVersion>1.0</AppVersion>" + farApplication), "Word document",
       "application_version=1.0"},
      {"no properties member", wordWith({}), "Word document", ""},
      {"properties found through the package's relationships",
       wordWith({{"_rels/.rels", relationships, true},
                 {"props/extended.xml", kProperties + "<Application>Named</Application>", true}}),
       "Word document", "application=Named"},
      {"relationships naming a member the package lacks",
       wordWith({{"_rels/.rels", relationships, true}}), "Word document", ""},
      {"an archive cut within the properties",
       cutBefore(wordWithProperties("<Application>Cut short</Application>", false), "Cut short"),
       "Word document", ""},
      {"OpenDocument metadata",
       odtWithMeta("<office:meta><meta:generator>Writer/1.0"
                   "</meta:generator></office:meta>"),
       "OpenDocument text", "application=Writer/1.0"},
      {"OpenDocument metadata without a generator", odtWithMeta("<office:meta/>"),
       "OpenDocument text", ""},
  };
}

// SCOPED_TRACE names the failing row, since every row runs inside this one test.
TEST(OfficeDetail, BuiltPackagesGiveOnlyWhatTheyStateWhole) {
  for (const OfficeCase& row : fixtures()) {
    SCOPED_TRACE(row.name);
    Described described = describe(row.bytes);
    EXPECT_EQ(described.format, row.format);
    EXPECT_EQ(described.detail, row.detail);
  }
}

// A ZIP archive that merely holds a member of the name is no office document.
TEST(OfficeDetail, APlainArchiveHasNone) {
  // A member with the properties name alone does not make the archive an office document.
  Described described =
      describe(makeZip({{"docProps/app.xml", kProperties + "<Application>A</Application>", true}}));
  EXPECT_EQ(described.format, "ZIP archive");
  // The detail falls back to the archive's own, its entry count.
  EXPECT_EQ(described.detail, "entries=1");
}

// Records here differ only in MIME type as far as these checks go: the XML-based packages count,
// while the binary spreadsheet type and plain zip do not.
TEST(OfficeDetail, KnowsTheFamiliesByTheirMimeTypes) {
  EXPECT_TRUE(isOfficeDocument(FormatRecord(
      "W", ".docx", 0, "application/vnd.openxmlformats-officedocument.wordprocessingml.document")));
  EXPECT_TRUE(isOfficeDocument(
      FormatRecord("X", ".xlsm", 0, "application/vnd.ms-excel.sheet.macroenabled.12")));
  EXPECT_TRUE(
      isOfficeDocument(FormatRecord("O", ".odt", 0, "application/vnd.oasis.opendocument.text")));
  EXPECT_TRUE(isOfficeDocument(FormatRecord("S", ".sxw", 0, "application/vnd.sun.xml.writer")));
  // The compound files of the same programs name no producer this way.
  EXPECT_FALSE(isOfficeDocument(FormatRecord("X", ".xls", 0, "application/vnd.ms-excel")));
  // A plain zip MIME type counts as no office family.
  EXPECT_FALSE(isOfficeDocument(FormatRecord("Z", ".zip", 0, "application/zip")));
}

}  // namespace
}  // namespace zeph
