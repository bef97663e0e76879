/*
 * Maps a file's bytes to a catalogue format by the kind of text they hold. sureTextKind strips a
 * UTF-8 byte-order mark and tests the interpreter line on the raw bytes. It then builds one
 * TextLines that the opening signals and the line-walking rules share, and only then tries
 * delimited tables. textKindFormat asks the guesser only when no sure signal fires. It looks the
 * label up in TextKindFormats, which keeps a slot for each label's position in kTextKindLabels,
 * filled once from the catalogue.
 */
#include "identify/text_kind_stage.h"

#include <algorithm>
#include <cstddef>

#include "identify/cpp_text.h"
#include "identify/delimited_text.h"
#include "identify/json_text.h"
#include "identify/rst_text.h"
#include "identify/text_kind_signals.h"
#include "identify/text_lines.h"

namespace zeph {

namespace {

// The UTF-8 byte-order mark, skipped before any signal reads the text.
constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// The label's position in kTextKindLabels, which is also its slot in formats_; a label outside the
// list gives nothing, so find returns null for it.
std::optional<std::size_t> labelIndex(std::string_view label) {
  auto found = std::find(kTextKindLabels.begin(), kTextKindLabels.end(), label);
  if (found == kTextKindLabels.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kTextKindLabels.begin());
}

// Returns 0 for an empty or all-blank text, a byte none of openingKind's tests match.
std::uint8_t firstNonBlank(std::span<const std::uint8_t> text) {
  for (std::uint8_t byte : text) {
    if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n') return byte;
  }
  return 0;
}

std::optional<std::string_view> shapeKind(std::span<const std::uint8_t> text, bool whole) {
  switch (jsonShape(text, whole)) {
    case JsonShape::json:
      return "json";
    case JsonShape::lines:
      return "jsonl";
    case JsonShape::none:
      break;
  }
  return std::nullopt;
}

std::optional<std::string_view> tableKind(std::span<const std::uint8_t> text, bool whole) {
  switch (tableDelimiter(text, whole)) {
    case TableDelimiter::tab:
      return "tsv";
    case TableDelimiter::comma:
    case TableDelimiter::semicolon:
      return "csv";
    case TableDelimiter::none:
      break;
  }
  return std::nullopt;
}

std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The signals of how a text opens, besides its interpreter line: an editor's mode line (or one
// at its end), a JSON value, an HTML page's first element, a diff's first lines.
std::optional<std::string_view> openingKind(std::span<const std::uint8_t> text,
                                            const TextLines& lines) {
  if (std::optional<std::string_view> kind = modeLineKind(lines)) return kind;
  std::uint8_t first = firstNonBlank(text);
  // The JSON parse runs only when the text starts with a brace or bracket, so most texts skip it.
  if (first == '{' || first == '[') {
    if (std::optional<std::string_view> kind = shapeKind(text, lines.whole())) return kind;
  }
  // The cheap byte test guards the fuller HTML check.
  if (first == '<' && opensAsHtml(text)) return "html";
  if (opensAsUnifiedDiff(text)) return "diff";
  return std::nullopt;
}

// The signals of the rules that read a text line by line.
std::optional<std::string_view> walkedKind(const TextLines& lines) {
  // The first rule that holds names the kind, so a text several rules accept takes the earliest
  // one's label.
  if (readsAsDockerfile(lines)) return "dockerfile";
  if (opensAsCmake(lines)) return "cmake";
  if (declaresTypeScript(lines)) return "typescript";
  if (std::optional<std::string_view> kind = cppTextKind(lines)) return kind;
  if (opensAsRestructuredText(lines)) return "rst";
  return std::nullopt;
}

}  // namespace

TextKindFormats::TextKindFormats(const FormatCatalogue& catalogue) {
  // The lists are walked in the order formats are tried; the filled-slot check below keeps only
  // the first format for each kind.
  for (const FormatList* list : {&catalogue.startList, &catalogue.endList, &catalogue.lastList}) {
    for (const auto& format : *list) {
      std::optional<std::string_view> kind = textKindOf(*format);
      if (!kind) continue;
      std::optional<std::size_t> index = labelIndex(*kind);
      // The any-text word stands for no one kind.
      if (!index || *kind == kAnyTextKind || formats_[*index] != nullptr) continue;
      formats_[*index] = format.get();
      empty_ = false;
    }
  }
}

const FormatRecord* TextKindFormats::find(std::string_view label) const {
  std::optional<std::size_t> index = labelIndex(label);
  return index ? formats_[*index] : nullptr;
}

std::optional<std::string_view> sureTextKind(std::span<const std::uint8_t> text, bool whole) {
  // Stripping the mark here lets every signal below, the interpreter line included, see the text
  // from its first real byte.
  if (text.size() >= sizeof kUtf8Mark && std::equal(kUtf8Mark, kUtf8Mark + 3, text.begin())) {
    text = text.subspan(sizeof kUtf8Mark);
  }
  // A "#!" line decides before any line pass is paid for.
  if (std::optional<std::string_view> kind = interpreterLineKind(text)) return kind;
  // Most rules read lines: they share one pass that finds them.
  TextLines lines(asText(text), whole);
  if (std::optional<std::string_view> kind = openingKind(text, lines)) return kind;
  if (std::optional<std::string_view> kind = walkedKind(lines)) return kind;
  // Only when every other signal fails is the text read as a table: tab gives tsv, comma or
  // semicolon gives csv.
  return tableKind(text, whole);
}

const FormatRecord* textKindFormat(const TextKindFormats& formats,
                                   std::span<const std::uint8_t> text, bool whole,
                                   const TextKindGuesser* guesser) {
  std::optional<std::string_view> kind = sureTextKind(text, whole);
  // A label from either source that the catalogue has no format for still ends in null.
  if (!kind && guesser != nullptr) kind = guesser->guess(text);
  return kind ? formats.find(*kind) : nullptr;
}

}  // namespace zeph
