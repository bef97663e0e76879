/*
 * Tests two checks over a FormatCatalogue: findInvariantViolation, and
 * findCompiledInvariantViolation, which also holds the catalogue to what a compile leaves behind.
 * Each returns an empty string when it finds nothing and otherwise a short text naming the fault
 * and the record. Every test starts from the same two-record catalogue built by fillAsCompiled,
 * damages one field, and compares both reports. Faults only a compile rules out leave the general
 * check silent, while a fault the general check finds comes back word for word from the compiled
 * check.
 */
#include "support/catalogue_invariants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zeph {
namespace {

// Gives the record one pattern of `length` bytes with a single alternative, and sets only the
// extent its anchor uses: offset 0 with length 4 gives headExtent 4, and offset -4 gives
// tailExtent 4.
std::unique_ptr<FormatRecord> oneBodyRecord(std::string_view name, std::int32_t offset,
                                            std::uint16_t length) {
  auto record = std::make_unique<FormatRecord>(name, ".x", 0);
  record->patterns[0].body = PatternBody(length, 1);
  record->patterns[0].offset = offset;
  record->patternCount = 1;
  if (offset >= 0) record->headExtent = static_cast<std::uint32_t>(offset + length);
  if (offset < 0) record->tailExtent = static_cast<std::uint16_t>(-offset);
  return record;
}

// What a compile of "4 bytes at 0" and "2 bytes at -4" leaves behind.
void fillAsCompiled(FormatCatalogue& catalogue) {
  catalogue.appendFormat(AnchorList::start, oneBodyRecord("Head", 0, 4));
  catalogue.appendFormat(AnchorList::end, oneBodyRecord("Tail", -4, 2));
  // The minimum sizes are what the compiled check expects when no pattern needs more; the damage
  // cases below move them off these values.
  catalogue.headBufferSize = kMinHeadBufferSize;
  catalogue.tailBufferSize = kMinTailBufferSize;
}

TEST(CatalogueInvariants, CompiledCataloguePassesBothChecks) {
  FormatCatalogue catalogue;
  fillAsCompiled(catalogue);
  EXPECT_EQ(findInvariantViolation(catalogue), "");
  EXPECT_EQ(findCompiledInvariantViolation(catalogue), "");
}

TEST(CatalogueInvariants, CompilerGuaranteesAreCheckedOnlyForCompiledCatalogues) {
  struct Case {
    void (*damage)(FormatCatalogue& catalogue);
    std::string compiledViolation;
  };
  // Each damage keeps the catalogue acceptable to the general check, so only the compiled check
  // has something to report.
  const Case cases[] = {
      {[](FormatCatalogue& d) { d.headBufferSize = 200; }, "head buffer size"},
      {[](FormatCatalogue& d) { d.tailBufferSize = 48; }, "tail buffer size"},
      {[](FormatCatalogue& d) { d.tailBufferSize = 16; }, "tail buffer size"},
      {[](FormatCatalogue& d) { d.startList[0]->headExtent = 10; }, "head extent in Head"},
      {[](FormatCatalogue& d) { d.endList[0]->tailExtent = 8; }, "tail extent in Tail"},
      {[](FormatCatalogue& d) {
         // A 2-byte body that starts one byte before the end needs a byte past it; the tail extent
         // is lowered to 1 as well so that the extent still agrees with the offset and only that
         // reach is at fault.
         d.endList[0]->patterns[0].offset = -1;
         d.endList[0]->tailExtent = 1;
       },
       "pattern reaches past the end of the file in Tail"},
      {[](FormatCatalogue& d) {
         // A 4092-byte body at offset 0 fits an 8192-byte head buffer, so the fault reported is
         // the body's own size and not the buffer.
         d.startList[0] = oneBodyRecord("Big", 0, 4092);
         d.headBufferSize = 8192;
       },
       "body too large in Big"},
  };
  for (const Case& c : cases) {
    FormatCatalogue catalogue;
    fillAsCompiled(catalogue);
    c.damage(catalogue);
    // The expected text goes into the failure message, so a failing iteration names its case.
    EXPECT_EQ(findInvariantViolation(catalogue), "") << c.compiledViolation;
    EXPECT_EQ(findCompiledInvariantViolation(catalogue), c.compiledViolation);
  }
}

TEST(CatalogueInvariants, CompiledCheckReportsWhatTheGeneralOneFinds) {
  FormatCatalogue catalogue;
  fillAsCompiled(catalogue);
  // A record without patterns breaks a rule both checks share, and the compiled check hands on the
  // general check's text unchanged.
  catalogue.startList[0]->patternCount = 0;
  EXPECT_EQ(findInvariantViolation(catalogue), "pattern count in Head");
  EXPECT_EQ(findCompiledInvariantViolation(catalogue), "pattern count in Head");
}

}  // namespace
}  // namespace zeph
