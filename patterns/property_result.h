#pragma once

#include <cstdint>

namespace zeph {

// Outcome of one property line, the outcomes of its pattern literal included: the literal's own
// are 0 to 8 (of which only `accepted` and `unneededFiller` leave a body in the slot), the line's
// own checks 10 to 17, container requirement lines 20 to 27 and format property lines from 30.
// Every outcome but `accepted` is reported with the diagnostic the compiler's message table gives
// it.
enum class PropertyResult : std::uint8_t {
  accepted = 0,
  syntaxError = 1,
  unclosedQuote = 2,
  shorterThanDeclared = 3,
  longerThanDeclared = 4,
  tooLarge = 5,
  conversionFailed = 6,
  unneededFiller = 7,
  onlyWildcards = 8,
  unknownProperty = 10,
  badOffset = 11,
  badSize = 12,
  tooManyPatterns = 13,
  extensionTruncated = 14,
  duplicateExtension = 15,
  badMimeType = 16,
  duplicateMimeType = 17,
  badMemberName = 20,
  badMemberContent = 21,
  badClassId = 22,
  badXmlName = 23,
  badTiffTag = 24,
  mixedContainers = 25,
  tooManyRequirements = 26,
  badUserType = 27,
  badSearchRule = 30,
  duplicateProperty = 31,
  unknownCheck = 32,
  badDetailKey = 33,
  badDetailField = 34,
  badDetailType = 35,
  badDetailOffset = 36,
  badDetailTable = 37,
  tooManyDetailFields = 38,
  duplicateDetailField = 39,
  unknownDetailReader = 40,
  unknownTextKind = 41,
};

}  // namespace zeph
