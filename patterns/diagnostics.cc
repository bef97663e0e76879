#include "patterns/diagnostics.h"

#include <array>
#include <cstddef>
#include <utility>

#include "patterns/pattern_compiler.h"

namespace zeph {

namespace {

struct MessageEntry {
  CompilerMessage message;
  CompilerMessageText text;
};

constexpr DiagnosticKind kError = DiagnosticKind::error;
constexpr DiagnosticKind kWarning = DiagnosticKind::warning;

static_assert(kMaxPatternTextHeld == 64 * 1024 * 1024, "fileTooLarge's text names the limit");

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
    MessageEntry{CompilerMessage::syntaxError, {kError, "syntax error"}},
    MessageEntry{CompilerMessage::nestedLastStart, {kWarning, "nested #last_start"}},
    MessageEntry{CompilerMessage::lastEndWithoutLastStart,
                 {kError, "#last_end without #last_start"}},
    MessageEntry{CompilerMessage::unknownDirective, {kError, "unknown directive"}},
    MessageEntry{CompilerMessage::parameterIgnored, {kWarning, "parameter was ignored"}},
    MessageEntry{CompilerMessage::lastStartUnclosed,
                 {kWarning, "#last_start unclosed to the end of file"}},
    MessageEntry{CompilerMessage::tooManyGroups, {kError, "too many format groups"}},
    MessageEntry{CompilerMessage::fileNameTooLong, {kError, "file name too long"}},
    MessageEntry{CompilerMessage::unclosedQuote, {kError, "unclosed quote"}},
    MessageEntry{CompilerMessage::shorterThanDeclared,
                 {kError, "pattern is shotter than declared"}},
    MessageEntry{CompilerMessage::longerThanDeclared, {kError, "pattern is longer than declared"}},
    MessageEntry{CompilerMessage::patternTooLarge, {kError, "pattern is too large"}},
    MessageEntry{CompilerMessage::conversionFailed, {kError, "error while converting to Unicode"}},
    MessageEntry{CompilerMessage::unneededFiller, {kWarning, "unneeded filler"}},
    MessageEntry{CompilerMessage::unknownProperty, {kError, "unknown property"}},
    MessageEntry{CompilerMessage::badOffset, {kError, "bad offset"}},
    MessageEntry{CompilerMessage::badSize, {kError, "bad size"}},
    MessageEntry{CompilerMessage::tooManyPatterns, {kError, "too many patterns"}},
    MessageEntry{CompilerMessage::extensionTruncated, {kWarning, "extension truncated"}},
    MessageEntry{CompilerMessage::duplicateExtension, {kWarning, "duplicate extension"}},
    MessageEntry{CompilerMessage::includeTooDeep, {kError, "#include nesting too deep"}},
    MessageEntry{CompilerMessage::nulInFileName, {kError, "file name contains a NUL byte"}},
    MessageEntry{CompilerMessage::onlyWildcards, {kError, "pattern of wildcards only"}},
    MessageEntry{CompilerMessage::fileTooLarge,
                 {kError, "file too large (more than 64 MiB with the files including it)"}},
    MessageEntry{CompilerMessage::badMimeType,
                 {kError, "bad MIME type (type/subtype expected, such as application/pdf)"}},
    MessageEntry{CompilerMessage::duplicateMimeType,
                 {kWarning, "duplicate MIME type (the first one stands)"}},
};

constexpr bool tableFollowsEnum() {
  for (std::size_t index = 0; index < kMessages.size(); ++index) {
    if (static_cast<std::size_t>(kMessages[index].message) != index) return false;
  }
  return true;
}
static_assert(tableFollowsEnum(), "kMessages must list every CompilerMessage in declaration order");

constexpr std::pair<PropertyResult, CompilerMessage> kPropertyMessages[] = {
    {PropertyResult::syntaxError, CompilerMessage::syntaxError},
    {PropertyResult::unclosedQuote, CompilerMessage::unclosedQuote},
    {PropertyResult::shorterThanDeclared, CompilerMessage::shorterThanDeclared},
    {PropertyResult::longerThanDeclared, CompilerMessage::longerThanDeclared},
    {PropertyResult::tooLarge, CompilerMessage::patternTooLarge},
    {PropertyResult::conversionFailed, CompilerMessage::conversionFailed},
    {PropertyResult::unneededFiller, CompilerMessage::unneededFiller},
    {PropertyResult::unknownProperty, CompilerMessage::unknownProperty},
    {PropertyResult::badOffset, CompilerMessage::badOffset},
    {PropertyResult::badSize, CompilerMessage::badSize},
    {PropertyResult::tooManyPatterns, CompilerMessage::tooManyPatterns},
    {PropertyResult::extensionTruncated, CompilerMessage::extensionTruncated},
    {PropertyResult::duplicateExtension, CompilerMessage::duplicateExtension},
    {PropertyResult::onlyWildcards, CompilerMessage::onlyWildcards},
    {PropertyResult::badMimeType, CompilerMessage::badMimeType},
    {PropertyResult::duplicateMimeType, CompilerMessage::duplicateMimeType},
};

}  // namespace

CompilerMessageText compilerMessageText(CompilerMessage message) {
  return kMessages[static_cast<std::size_t>(message)].text;
}

std::optional<CompilerMessage> compilerMessageFor(PropertyResult result) {
  for (const auto& [code, message] : kPropertyMessages) {
    if (code == result) return message;
  }
  return std::nullopt;
}

}  // namespace zeph
