/*
 * Maps each diagnostic the pattern compiler gives, and each property-line outcome, to the kind
 * (error or warning) and the exact text reported for it. Two constexpr tables hold the pairs.
 * Compile-time checks tie each table to its enum: the compiler-message table must sit in enum
 * order, so a lookup is a plain array index, while the property table must be strictly ascending
 * and end at the last outcome, so it can be scanned. Further static assertions pin the limits
 * quoted in two texts to the constants in formats/limits.h.
 */
#include "patterns/diagnostics.h"

#include <array>
#include <cstddef>
#include <utility>

#include "formats/limits.h"
#include "patterns/pattern_compiler.h"

namespace zeph {

namespace {

// One row of kMessages: a compiler message and the kind and text it is reported with.
struct MessageEntry {
  CompilerMessage message;
  CompilerMessageText text;
};

// Short aliases that keep each table row to one or two lines.
constexpr DiagnosticKind kError = DiagnosticKind::error;
constexpr DiagnosticKind kWarning = DiagnosticKind::warning;

// Changing the limit breaks the build here until the fileTooLarge text, which spells out 64 MiB,
// is changed with it.
static_assert(kMaxPatternTextHeld == 64 * 1024 * 1024, "fileTooLarge's text names the limit");
// The same guard for the tooLarge property text, which names 4091 bytes and 255 alternatives.
static_assert(kMaxPatternBytes == 4091 && kMaxAlternatives == 255,
              "tooLarge's text names the limits");

// Shared by CompilerMessage::syntaxError and PropertyResult::syntaxError, so both read the same to
// the user.
constexpr std::string_view kSyntaxError = "syntax error";

// The texts are the ones users and their scripts know; "shotter" is spelled as it always was.
constexpr std::array kMessages = {
    MessageEntry{CompilerMessage::canNotOpenFile, {kError, "can not open file"}},
    MessageEntry{CompilerMessage::ioError, {kError, "IO error"}},
    MessageEntry{CompilerMessage::lineTooLong, {kError, "line too long"}},
    MessageEntry{CompilerMessage::declarationSyntax, {kError, "format declaration syntax"}},
    MessageEntry{CompilerMessage::emptyFormatName, {kWarning, "empty format name"}},
    MessageEntry{CompilerMessage::formatNameTruncated, {kWarning, "format name truncated"}},
    MessageEntry{CompilerMessage::noPatterns, {kError, "format has no patterns"}},
    MessageEntry{CompilerMessage::emptyExtension, {kWarning, "format has empty extension"}},
    MessageEntry{CompilerMessage::declarationExpected, {kError, "format declaration expected"}},
    MessageEntry{CompilerMessage::moreThanOneOptional,
                 {kWarning, "more than one #optional per format"}},
    MessageEntry{CompilerMessage::patternBeforeOptional,
                 {kError, "at least one pattern required before #optional"}},
    MessageEntry{CompilerMessage::syntaxError, {kError, kSyntaxError}},
    MessageEntry{CompilerMessage::nestedLastStart, {kWarning, "nested #last_start"}},
    MessageEntry{CompilerMessage::lastEndWithoutLastStart,
                 {kError, "#last_end without #last_start"}},
    MessageEntry{CompilerMessage::unknownDirective, {kError, "unknown directive"}},
    MessageEntry{CompilerMessage::parameterIgnored, {kWarning, "parameter was ignored"}},
    MessageEntry{CompilerMessage::lastStartUnclosed,
                 {kWarning, "#last_start unclosed to the end of file"}},
    MessageEntry{CompilerMessage::tooManyGroups, {kError, "too many format groups"}},
    MessageEntry{CompilerMessage::fileNameTooLong, {kError, "file name too long"}},
    MessageEntry{CompilerMessage::includeTooDeep, {kError, "#include nesting too deep"}},
    MessageEntry{CompilerMessage::nulInFileName, {kError, "file name contains a NUL byte"}},
    MessageEntry{CompilerMessage::fileTooLarge,
                 {kError, "file too large (more than 64 MiB with the files including it)"}},
};

// Checks that each row's position equals its message's enum value, which compilerMessageText
// relies on to index the array directly; for example, fileTooLarge has the value 21, so it must be
// kMessages[21].
constexpr bool tableFollowsEnum() {
  for (std::size_t index = 0; index < kMessages.size(); ++index) {
    if (static_cast<std::size_t>(kMessages[index].message) != index) return false;
  }
  return true;
}
static_assert(tableFollowsEnum(), "kMessages must list every CompilerMessage in declaration order");

// One row of kPropertyMessages; `accepted` has no row, because an accepted line reports nothing.
struct PropertyEntry {
  PropertyResult result;
  CompilerMessageText text;
};

using P = PropertyResult;

// Every outcome of a property line but `accepted`, in ascending order.
constexpr std::array kPropertyMessages = {
    PropertyEntry{P::syntaxError, {kError, kSyntaxError}},
    PropertyEntry{P::unclosedQuote, {kError, "unclosed quote"}},
    PropertyEntry{P::shorterThanDeclared, {kError, "pattern is shotter than declared"}},
    PropertyEntry{P::longerThanDeclared, {kError, "pattern is longer than declared"}},
    PropertyEntry{P::tooLarge,
                  {kError, "pattern is too large (more than 4091 bytes or 255 alternatives)"}},
    PropertyEntry{P::conversionFailed, {kError, "error while converting to Unicode"}},
    PropertyEntry{P::unneededFiller, {kWarning, "unneeded filler"}},
    PropertyEntry{P::onlyWildcards, {kError, "pattern of wildcards only"}},
    PropertyEntry{P::unknownProperty, {kError, "unknown property"}},
    PropertyEntry{P::badOffset, {kError, "bad offset"}},
    PropertyEntry{P::badSize, {kError, "bad size"}},
    PropertyEntry{P::tooManyPatterns, {kError, "too many patterns"}},
    PropertyEntry{P::extensionTruncated, {kWarning, "extension truncated"}},
    PropertyEntry{P::duplicateExtension, {kWarning, "duplicate extension"}},
    PropertyEntry{P::badMimeType,
                  {kError, "bad MIME type (type/subtype expected, such as application/pdf)"}},
    PropertyEntry{P::duplicateMimeType, {kWarning, "duplicate MIME type (the first one stands)"}},
    PropertyEntry{P::badMemberName,
                  {kError, "bad member name (1 to 255 bytes in double quotes expected)"}},
    PropertyEntry{P::badMemberContent,
                  {kError,
                   "bad member content (offset:\"text\" or offset:hex bytes, within the "
                   "first 8192 bytes of the member)"}},
    PropertyEntry{P::badClassId,
                  {kError, "bad class identifier (such as 000C1084-0000-0000-C000-000000000046)"}},
    PropertyEntry{P::badXmlName,
                  {kError, "bad XML requirement (a name, then an optional quoted value)"}},
    PropertyEntry{
        P::badTiffTag,
        {kError, "bad TIFF tag (a number from 0 to 65535, then an optional quoted value)"}},
    PropertyEntry{P::mixedContainers,
                  {kError, "container requirement of another family than the format's others"}},
    PropertyEntry{P::tooManyRequirements, {kError, "too many container requirements (at most 8)"}},
    PropertyEntry{P::badUserType,
                  {kError, "bad user type (1 to 255 bytes in double quotes expected)"}},
    PropertyEntry{P::badSearchRule, {kError, "bad search rule (after-text expected)"}},
    PropertyEntry{P::duplicateProperty, {kWarning, "duplicate property (the first one stands)"}},
    PropertyEntry{
        P::unknownCheck,
        {kError,
         "unknown structure check (adts, der-rsa-key, der-dsa-key, zlib, pdf-body, ne-font or "
         "arc)"}},
    PropertyEntry{
        P::badDetailKey,
        {kError, "bad detail key (1 to 32 lower-case letters, digits and _, a letter first)"}},
    PropertyEntry{P::badDetailField,
                  {kError,
                   "bad detail field (type@offset, then optional >> shift, & mask, + add, "
                   "in min..max and {value: word, ...})"}},
    PropertyEntry{P::badDetailType,
                  {kError,
                   "bad detail type (u8, u16le, u16be, u32le, u32be, i16le, i16be, i32le, i32be "
                   "or text@offset:length with a length of 1 to 64)"}},
    PropertyEntry{P::badDetailOffset,
                  {kError,
                   "bad detail offset (-65535 to 1048575, the field within the file's "
                   "first 1048576 or last 65535 bytes)"}},
    PropertyEntry{P::badDetailTable,
                  {kError,
                   "bad detail table ({value: word, ...}: at most 32 rows, each value once, words "
                   "of 1 to 32 printable characters)"}},
    PropertyEntry{P::tooManyDetailFields, {kError, "too many detail fields (at most 24)"}},
    PropertyEntry{P::duplicateDetailField,
                  {kWarning, "duplicate detail field (the first one stands)"}},
    PropertyEntry{P::unknownDetailReader,
                  {kError,
                   "unknown detail reader (aiff, bmp, ebml, gif, gzip, heif, ico, jpeg, jpeg2000, "
                   "mp3, netpbm, pcx, pdf, png, sfnt, tiff, wave, webp or zip)"}},
    PropertyEntry{P::unknownTextKind,
                  {kError, "unknown text kind (a label such as python, json or csv, or text)"}},
};

// Ascending and ending at the last outcome, so that a new one at the end needs its row.
constexpr bool propertyTableComplete() {
  // Each outcome must be strictly greater than the one before it, which rules out both repeated
  // rows and rows out of order.
  for (std::size_t index = 1; index < kPropertyMessages.size(); ++index) {
    if (kPropertyMessages[index - 1].result >= kPropertyMessages[index].result) return false;
  }
  // Requiring the first row not to be `accepted`, together with the strict ascent above, keeps
  // `accepted` out of every row when it is the lowest outcome, as the shared value 0 in
  // LiteralResult makes it.
  return kPropertyMessages.front().result != P::accepted &&
         kPropertyMessages.back().result == P::unknownTextKind;
}
static_assert(propertyTableComplete(), "kPropertyMessages must list every outcome in order");

}  // namespace

// A constant-time lookup that is only valid because tableFollowsEnum holds.
CompilerMessageText compilerMessageText(CompilerMessage message) {
  return kMessages[static_cast<std::size_t>(message)].text;
}

// A linear scan over the rows; `accepted`, having no row, falls through to nullopt, which
// propertyLine takes as nothing to report.
std::optional<CompilerMessageText> propertyMessageText(PropertyResult result) {
  for (const PropertyEntry& entry : kPropertyMessages) {
    if (entry.result == result) return entry.text;
  }
  return std::nullopt;
}

}  // namespace zeph
