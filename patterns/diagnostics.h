#pragma once

#include <optional>
#include <string_view>

#include "patterns/property_result.h"

namespace zeph {

enum class DiagnosticKind { error, warning };

// Every diagnostic the pattern-file compiler can give.
enum class CompilerMessage {
  canNotOpenFile,
  ioError,
  lineTooLong,
  declarationSyntax,
  emptyFormatName,
  formatNameTruncated,
  noPatterns,
  emptyExtension,
  declarationExpected,
  moreThanOneOptional,
  patternBeforeOptional,
  syntaxError,
  nestedLastStart,
  lastEndWithoutLastStart,
  unknownDirective,
  parameterIgnored,
  lastStartUnclosed,
  tooManyGroups,
  fileNameTooLong,
  unclosedQuote,
  shorterThanDeclared,
  longerThanDeclared,
  patternTooLarge,
  conversionFailed,
  unneededFiller,
  unknownProperty,
  badOffset,
  badSize,
  tooManyPatterns,
  extensionTruncated,
  duplicateExtension,
  includeTooDeep,
  nulInFileName,
  onlyWildcards,
  fileTooLarge,
  badMimeType,
  duplicateMimeType,
};

struct CompilerMessageText {
  DiagnosticKind kind;
  std::string_view text;
};

// The kind and the exact text the user sees for a message.
CompilerMessageText compilerMessageText(CompilerMessage message);

// The message a property line's result is reported with; nothing for an accepted line.
std::optional<CompilerMessage> compilerMessageFor(PropertyResult result);

}  // namespace zeph
