#include "patterns/diagnostics.h"

#include <array>
#include <cstddef>
#include <utility>

namespace zeph {

namespace {

struct MessageEntry {
  Message message;
  MessageText text;
};

constexpr DiagnosticKind kError = DiagnosticKind::error;
constexpr DiagnosticKind kWarning = DiagnosticKind::warning;

// The texts are the ones users and their scripts know; "shotter" is spelled as it always was.
constexpr std::array kMessages = {
    MessageEntry{Message::canNotOpenFile, {kError, "can not open file"}},
    MessageEntry{Message::ioError, {kError, "IO error"}},
    MessageEntry{Message::lineTooLong, {kError, "line too long"}},
    MessageEntry{Message::declarationSyntax, {kError, "format declaration syntax"}},
    MessageEntry{Message::emptyFormatName, {kWarning, "empty format name"}},
    MessageEntry{Message::formatNameTruncated, {kWarning, "format name truncated"}},
    MessageEntry{Message::noPatterns, {kError, "format has no patterns"}},
    MessageEntry{Message::emptyExtension, {kWarning, "format has empty extension"}},
    MessageEntry{Message::declarationExpected, {kError, "format declaration expected"}},
    MessageEntry{Message::moreThanOneOptional, {kWarning, "more than one #optional per format"}},
    MessageEntry{Message::patternBeforeOptional,
                 {kError, "at least one pattern required before #optional"}},
    MessageEntry{Message::syntaxError, {kError, "syntax error"}},
    MessageEntry{Message::nestedLastStart, {kWarning, "nested #last_start"}},
    MessageEntry{Message::lastEndWithoutLastStart, {kError, "#last_end without #last_start"}},
    MessageEntry{Message::unknownDirective, {kError, "unknown directive"}},
    MessageEntry{Message::parameterIgnored, {kWarning, "parameter was ignored"}},
    MessageEntry{Message::lastStartUnclosed, {kWarning, "#last_start unclosed to the end of file"}},
    MessageEntry{Message::tooManyGroups, {kError, "too many format groups"}},
    MessageEntry{Message::fileNameTooLong, {kError, "file name too long"}},
    MessageEntry{Message::unclosedQuote, {kError, "unclosed quote"}},
    MessageEntry{Message::shorterThanDeclared, {kError, "pattern is shotter than declared"}},
    MessageEntry{Message::longerThanDeclared, {kError, "pattern is longer than declared"}},
    MessageEntry{Message::patternTooLarge, {kError, "pattern is too large"}},
    MessageEntry{Message::conversionFailed, {kError, "error while converting to Unicode"}},
    MessageEntry{Message::unneededFiller, {kWarning, "unneeded filler"}},
    MessageEntry{Message::unknownProperty, {kError, "unknown property"}},
    MessageEntry{Message::badOffset, {kError, "bad offset"}},
    MessageEntry{Message::badSize, {kError, "bad size"}},
    MessageEntry{Message::tooManyPatterns, {kError, "too many patterns"}},
    MessageEntry{Message::extensionTruncated, {kWarning, "extension truncated"}},
    MessageEntry{Message::duplicateExtension, {kWarning, "duplicate extension"}},
};

constexpr bool tableFollowsEnum() {
  for (std::size_t index = 0; index < kMessages.size(); ++index) {
    if (static_cast<std::size_t>(kMessages[index].message) != index) return false;
  }
  return true;
}
static_assert(tableFollowsEnum(), "kMessages must list every Message in declaration order");

constexpr std::pair<PropertyResult, Message> kPropertyMessages[] = {
    {PropertyResult::syntaxError, Message::syntaxError},
    {PropertyResult::unclosedQuote, Message::unclosedQuote},
    {PropertyResult::shorterThanDeclared, Message::shorterThanDeclared},
    {PropertyResult::longerThanDeclared, Message::longerThanDeclared},
    {PropertyResult::tooLarge, Message::patternTooLarge},
    {PropertyResult::conversionFailed, Message::conversionFailed},
    {PropertyResult::unneededFiller, Message::unneededFiller},
    {PropertyResult::unknownProperty, Message::unknownProperty},
    {PropertyResult::badOffset, Message::badOffset},
    {PropertyResult::badSize, Message::badSize},
    {PropertyResult::tooManyPatterns, Message::tooManyPatterns},
    {PropertyResult::extensionTruncated, Message::extensionTruncated},
    {PropertyResult::duplicateExtension, Message::duplicateExtension},
};

}  // namespace

MessageText messageText(Message message) {
  return kMessages[static_cast<std::size_t>(message)].text;
}

std::optional<Message> messageFor(PropertyResult result) {
  for (const auto& [code, message] : kPropertyMessages) {
    if (code == result) return message;
  }
  return std::nullopt;
}

}  // namespace zeph
