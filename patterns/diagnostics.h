#pragma once

#include <optional>
#include <string_view>

#include "patterns/property_result.h"

namespace zeph {

enum class DiagnosticKind { error, warning };

// The diagnostics the pattern-file compiler gives of its own; a property line's are its
// `PropertyResult`.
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
  includeTooDeep,
  nulInFileName,
  fileTooLarge,
};

struct CompilerMessageText {
  DiagnosticKind kind;
  std::string_view text;
};

// The kind and the exact text the user sees for a message.
CompilerMessageText compilerMessageText(CompilerMessage message);

// The kind and the exact text a property line's outcome is reported with; nothing for an
// accepted line.
std::optional<CompilerMessageText> propertyMessageText(PropertyResult result);

}  // namespace zeph
