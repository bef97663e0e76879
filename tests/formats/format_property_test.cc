/*
 * Checks FormatProperties, a set of tagged byte-string values kept in ascending tag order with one
 * value per tag. setNumber and number read and write a value as four little-endian bytes.
 * propertiesViolation checks the set either against a table of known kinds passed in or against
 * the program's own table, and recordViolation applies the same rules to a record. writeProperties
 * writes a one-byte count, then for each entry a u16 tag, a u32 length and the value.
 * readProperties accepts exactly the bytes that writeProperties would produce.
 */
#include "formats/format_property.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/record_checks.h"

namespace zeph {
namespace {

// Properties a later program might know, for the checks that depend on the table of known ones.
constexpr PropertyTag kLabel = 0x0001;
// Only kRule carries the required bit, which the ordering test shows to be 0x8000. The other two
// tags are optional.
constexpr PropertyTag kRule = kRequiredPropertyBit | 0x0702;
constexpr PropertyTag kFields = 0x0703;
// A known-kinds table: each entry gives a tag, its name and the form its value must take, which is
// how the checks judge the value.
constexpr PropertyKind kKinds[] = {
    {kLabel, "label", PropertyForm::text},
    {kRule, "rule", PropertyForm::number},
    {kFields, "fields", PropertyForm::bytes},
};

// Collects tags in the order entries() yields them, so a test can check the stored order.
std::vector<PropertyTag> tagsOf(const FormatProperties& properties) {
  std::vector<PropertyTag> tags;
  for (const FormatProperty& property : properties.entries()) tags.push_back(property.tag);
  return tags;
}

// Setting a tag again replaces its value. Entries sort by tag whatever the insertion order, and
// the required bit places 0x8001 after 0x0300. A tag never set, including tag 0, is not found.
TEST(FormatProperties, KeepOneValuePerTagInTagOrder) {
  FormatProperties properties;
  properties.set(0x0300, "c");
  properties.set(kRequiredPropertyBit | 0x0001, "required");
  properties.set(0x0001, "a");
  properties.set(0x0300, "c again");
  EXPECT_EQ(tagsOf(properties), (std::vector<PropertyTag>{0x0001, 0x0300, 0x8001}));
  EXPECT_EQ(properties.find(0x0300), "c again");
  EXPECT_EQ(properties.find(0x8001), "required");
  EXPECT_EQ(properties.find(0x0002), std::nullopt);
  EXPECT_EQ(properties.find(0x0000), std::nullopt);
}

// number() gives a value only when it is exactly four bytes. Those bytes are read little-endian,
// the same way setNumber wrote them.
TEST(FormatProperties, ANumberIsFourLittleEndianBytes) {
  FormatProperties properties;
  properties.setNumber(0x0002, 0x01020304);
  properties.set(0x0003, "abc");
  EXPECT_EQ(properties.find(0x0002), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(properties.number(0x0002), 0x01020304u);
  EXPECT_EQ(properties.number(0x0003), std::nullopt) << "three bytes are no number";
  EXPECT_EQ(properties.number(0x0004), std::nullopt);
}

// An empty violation string means the property set is accepted.
struct ViolationCase {
  const char* label;
  PropertyTag tag;
  std::string value;
  std::string violation;         // with the test's known kinds
  std::string productViolation;  // with the program's own (none known yet)
};

// Text values refuse control bytes such as LF and DEL but accept UTF-8 bytes above 0x7F. Number
// values need 4 bytes, and byte values may hold NUL. An unknown tag passes when optional and is
// refused when required. Tag 0 is refused with or without the required bit. A value of exactly
// kMaxPropertySize bytes passes, and one byte more is refused. Under the program's own table,
// kRule is an unknown required tag even with a good 4-byte value.
TEST(FormatProperties, ValuesAreCheckedByTheFormOfTheirKind) {
  const ViolationCase cases[] = {
      {"a text", kLabel, "Zip archive \xC3\xA9", "", ""},
      {"a text with a line feed", kLabel, "a\nb", "control byte in a text property", ""},
      {"a text with DEL", kLabel, "a\x7F", "control byte in a text property", ""},
      {"a number", kRule, std::string(4, '\0'), "", "unknown required property"},
      {"a number of 3 bytes", kRule, "abc", "number property not of 4 bytes",
       "unknown required property"},
      {"bytes with a NUL", kFields, std::string("a\0b", 3), "", ""},
      {"an unknown optional tag", 0x0777, "\x01\x02", "", ""},
      {"an unknown required tag", kRequiredPropertyBit | 0x0777, "", "unknown required property",
       "unknown required property"},
      {"tag 0", 0x0000, "x", "property tag without a number", "property tag without a number"},
      {"tag 0 required", kRequiredPropertyBit, "x", "property tag without a number",
       "property tag without a number"},
      {"the longest value", 0x0777, std::string(kMaxPropertySize, 'x'), "", ""},
      {"a value too long", 0x0777, std::string(kMaxPropertySize + 1, 'x'),
       "property value too long", "property value too long"},
  };
  for (const ViolationCase& row : cases) {
    SCOPED_TRACE(row.label);
    FormatProperties properties;
    properties.set(row.tag, row.value);
    EXPECT_EQ(propertiesViolation(properties, kKinds), row.violation);
    EXPECT_EQ(propertiesViolation(properties), row.productViolation);
  }
}

// Tags 1 to 32 are accepted, and a 33rd entry gives "too many properties".
TEST(FormatProperties, AFormatCarriesAtMost32) {
  FormatProperties properties;
  for (PropertyTag tag = 1; tag <= kMaxProperties; ++tag) properties.set(tag, "");
  EXPECT_EQ(propertiesViolation(properties), "");
  properties.set(kMaxProperties + 1, "");
  EXPECT_EQ(propertiesViolation(properties), "too many properties");
}

// The record checks, which the loader and the invariant check share, hold a record's properties
// to the same rules.
TEST(FormatProperties, TheRecordChecksRefuseWhatThePropertyChecksRefuse) {
  // The record passes on its own, so the later refusal can only come from the property it is
  // given.
  FormatRecord record("F", ".f", 0);
  record.patterns[0].body = PatternBody(1, 1);
  record.patternCount = 1;
  record.headExtent = 1;
  RecordLimits limits{128, 32, 2};
  record.properties.set(0x0001, "kept");
  EXPECT_EQ(recordViolation(record, AnchorList::start, limits), "");
  record.properties.set(kRequiredPropertyBit | 0x0777, "");
  EXPECT_EQ(recordViolation(record, AnchorList::start, limits), "unknown required property");
}

// Expected bytes: the count 2; tag 0x0102 as 02 01, length 2 as four bytes, then "v\0"; tag 0x8001
// as 01 80 and length 0 with no value. That makes 1 + 8 + 6 = 15 bytes.
TEST(FormatProperties, EntriesAreATagALengthAndTheValue) {
  FormatProperties properties;
  properties.set(0x0102, std::string("v\0", 2));
  properties.set(kRequiredPropertyBit | 0x0001, "");
  ByteWriter out;
  writeProperties(out, properties);
  EXPECT_EQ(out.data(), std::string("\x02"
                                    "\x02\x01"
                                    "\x02\x00\x00\x00"
                                    "v\0"
                                    "\x01\x80"
                                    "\x00\x00\x00\x00",
                                    1 + 8 + 6));
}

// Writes the length separately from the value, so a case can make the two disagree.
std::string entry(PropertyTag tag, std::uint32_t length, const std::string& value) {
  ByteWriter out;
  out.u16(tag);
  out.u32(length);
  out.text(value);
  return out.data();
}

struct ReadCase {
  const char* label;
  std::string bytes;
  bool read;
};

TEST(FormatProperties, TheReaderTakesOnlyTheOneFormOfValidProperties) {
  // Only tags 1 and 2, each with a one-byte value.
  const std::string two = entry(0x0001, 1, "a") + entry(0x0002, 1, "b");
  std::string thirtyTwo;
  // Builds 33 six-byte entries with no values. The 32-entry case uses the first 32 × 6 bytes, and
  // the 33-entry case uses all of them.
  for (PropertyTag tag = 1; tag <= 33; ++tag) thirtyTwo += entry(tag, 0, "");
  const ReadCase cases[] = {
      {"none", std::string(1, '\0'), true},
      {"two in order", "\x02" + two, true},
      {"an unknown optional tag", "\x01" + entry(0x7FFF, 3, "xyz"), true},
      {"the longest value",
       "\x01" + entry(0x0001, kMaxPropertySize, std::string(kMaxPropertySize, 'x')), true},
      {"32 entries", "\x20" + thirtyTwo.substr(0, 32 * 6), true},
      {"33 entries", "\x21" + thirtyTwo, false},
      {"tags descending", "\x02" + entry(0x0002, 1, "b") + entry(0x0001, 1, "a"), false},
      {"a tag twice", "\x02" + entry(0x0001, 1, "a") + entry(0x0001, 1, "b"), false},
      {"tag 0", "\x01" + entry(0x0000, 1, "a"), false},
      {"an unknown required tag", "\x01" + entry(0x8777, 1, "a"), false},
      {"the search rule", "\x01" + entry(0x8001, 10, "after-text"), true},
      {"a search rule this program does not know", "\x01" + entry(0x8001, 11, "after-blank"),
       false},
      {"a value too long",
       "\x01" + entry(0x0001, kMaxPropertySize + 1, std::string(kMaxPropertySize + 1, 'x')), false},
      {"a value longer than the bytes", "\x01" + entry(0x0001, 4, "abc"), false},
      {"a length of 4 GiB", "\x01" + entry(0x0001, 0xFFFFFFFF, "abc"), false},
      {"fewer entries than counted", "\x03" + two, false},
      {"a cut entry header", "\x01" + entry(0x0001, 0, "").substr(0, 5), false},
  };
  // For an accepted row, the reader must consume every byte, and writing the result again must
  // reproduce the input exactly. Together these mean there is only one byte form for any valid
  // set.
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.label);
    ByteReader in({reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size()});
    FormatProperties properties;
    EXPECT_EQ(readProperties(in, properties), row.read);
    if (!row.read) continue;
    EXPECT_EQ(in.remaining(), 0u);
    ByteWriter again;
    writeProperties(again, properties);
    EXPECT_EQ(again.data(), row.bytes);
  }
}

}  // namespace
}  // namespace zeph
