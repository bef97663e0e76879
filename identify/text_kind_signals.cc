#include "identify/text_kind_signals.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace zeph {

namespace {

using Names = std::pair<std::string_view, std::string_view>;

// Interpreters by their name without a version, and the kind of the scripts they run.
constexpr std::array kInterpreters{
    Names{"python", "python"},     Names{"pypy", "python"},
    Names{"perl", "perl"},         Names{"ruby", "ruby"},
    Names{"jruby", "ruby"},        Names{"node", "javascript"},
    Names{"nodejs", "javascript"}, Names{"ts-node", "typescript"},
    Names{"php", "php"},           Names{"lua", "lua"},
    Names{"luajit", "lua"},        Names{"sh", "shell"},
    Names{"bash", "shell"},        Names{"dash", "shell"},
    Names{"ash", "shell"},         Names{"ksh", "shell"},
    Names{"mksh", "shell"},        Names{"zsh", "shell"},
    Names{"pwsh", "powershell"},   Names{"powershell", "powershell"},
    Names{"make", "makefile"},     Names{"gmake", "makefile"},
};

// Editor modes (Emacs's names and vim's file types) and the kind they stand for.
constexpr std::array kModes{
    Names{"python", "python"},
    Names{"c", "c"},
    Names{"c++", "cpp"},
    Names{"cpp", "cpp"},
    Names{"java", "java"},
    Names{"csharp", "csharp"},
    Names{"cs", "csharp"},
    Names{"javascript", "javascript"},
    Names{"js", "javascript"},
    Names{"js2", "javascript"},
    Names{"typescript", "typescript"},
    Names{"go", "go"},
    Names{"rust", "rust"},
    Names{"ruby", "ruby"},
    Names{"perl", "perl"},
    Names{"cperl", "perl"},
    Names{"php", "php"},
    Names{"lua", "lua"},
    Names{"sh", "shell"},
    Names{"shell-script", "shell"},
    Names{"bash", "shell"},
    Names{"zsh", "shell"},
    Names{"ps1", "powershell"},
    Names{"powershell", "powershell"},
    Names{"dosbatch", "batch"},
    Names{"bat", "batch"},
    Names{"sql", "sql"},
    Names{"html", "html"},
    Names{"css", "css"},
    Names{"markdown", "markdown"},
    Names{"rst", "rst"},
    Names{"yaml", "yaml"},
    Names{"toml", "toml"},
    Names{"dosini", "ini"},
    Names{"conf-windows", "ini"},
    Names{"json", "json"},
    Names{"make", "makefile"},
    Names{"makefile", "makefile"},
    Names{"makefile-gmake", "makefile"},
    Names{"cmake", "cmake"},
    Names{"dockerfile", "dockerfile"},
    Names{"asm", "asm"},
    Names{"tex", "tex"},
    Names{"latex", "tex"},
    Names{"plaintex", "tex"},
    Names{"nroff", "troff"},
    Names{"groff", "troff"},
    Names{"diff", "diff"},
};

// Dockerfile instructions.
constexpr std::array<std::string_view, 18> kDockerInstructions{
    "FROM",    "RUN", "CMD",     "LABEL",      "MAINTAINER",  "EXPOSE",
    "ENV",     "ADD", "COPY",    "ENTRYPOINT", "VOLUME",      "USER",
    "WORKDIR", "ARG", "ONBUILD", "STOPSIGNAL", "HEALTHCHECK", "SHELL",
};

// Lines diff tools and version control write before a file's "--- " line.
constexpr std::array<std::string_view, 12> kDiffHeaders{
    "diff ",    "Index: ",  "index ",           "===",         "new file mode", "deleted file mode",
    "old mode", "new mode", "similarity index", "rename from", "rename to",     "Only in ",
};

constexpr std::size_t kModeLineReach = 5;

std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view left, std::string_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

bool startsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && sameWord(text.substr(0, word.size()), word);
}

std::optional<std::string_view> lookUp(std::span<const Names> table, std::string_view name) {
  for (const auto& [key, label] : table) {
    if (sameWord(key, name)) return label;
  }
  return std::nullopt;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The line at `from` without its line end, and where the next one begins.
std::pair<std::string_view, std::size_t> lineAt(std::string_view text, std::size_t from) {
  std::size_t end = text.find('\n', from);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(from, end - from);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return {line, end == text.size() ? end : end + 1};
}

// Cuts the first blank-separated word off `text`.
std::string_view nextWord(std::string_view& text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

std::string_view baseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "python3.11" and "perl5.36" are python and perl; a name that is all digits stays itself.
std::string_view withoutVersion(std::string_view name) {
  std::size_t end = name.size();
  while (end > 1 && ((name[end - 1] >= '0' && name[end - 1] <= '9') || name[end - 1] == '.')) {
    --end;
  }
  return name.substr(0, end);
}

// The command env runs: past its options, "-S" and "-u NAME" among them, and NAME=VALUE settings.
std::string_view envCommand(std::string_view arguments) {
  while (true) {
    std::string_view word = nextWord(arguments);
    if (word.empty()) return word;
    if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir") {
      nextWord(arguments);
    } else if (word.starts_with("-S") && word.size() > 2) {
      return word.substr(2);
    } else if (!word.starts_with("-") && word.find('=') == std::string_view::npos) {
      return word;
    }
  }
}

std::optional<std::string_view> emacsMode(std::string_view line) {
  std::size_t open = line.find("-*-");
  if (open == std::string_view::npos) return std::nullopt;
  std::size_t close = line.find("-*-", open + 3);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = trimmed(line.substr(open + 3, close - open - 3));
  if (inside.find(':') == std::string_view::npos) return lookUp(kModes, inside);
  // "var: value; var: value": the mode is one of them.
  while (!inside.empty()) {
    std::size_t semicolon = inside.find(';');
    std::string_view setting = inside.substr(0, semicolon);
    std::size_t colon = setting.find(':');
    if (colon != std::string_view::npos && sameWord(trimmed(setting.substr(0, colon)), "mode")) {
      return lookUp(kModes, trimmed(setting.substr(colon + 1)));
    }
    if (semicolon == std::string_view::npos) break;
    inside.remove_prefix(semicolon + 1);
  }
  return std::nullopt;
}

// Whether a colon follows "vi", "vim" or "ex" in `text`, as in every mark vim reads. Most lines
// have no such colon, and a look at each colon is cheaper than a search for each mark: "ex:" would
// stop at every 'e'.
bool mayHoldVimMark(std::string_view text) {
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    std::string_view before = text.substr(0, colon);
    if (before.ends_with("vi") || before.ends_with("vim") || before.ends_with("ex")) return true;
  }
  return false;
}

// vim reads "vim:", "vi:" or "ex:" after a blank or at the line's start, then its settings.
std::optional<std::string_view> vimFileType(std::string_view line) {
  if (!mayHoldVimMark(line)) return std::nullopt;
  for (std::string_view mark : {"vim:", "vi:", "ex:"}) {
    std::size_t at = line.find(mark);
    if (at == std::string_view::npos || (at != 0 && !isBlank(line[at - 1]))) continue;
    std::string_view settings = line.substr(at + mark.size());
    for (std::string_view key : {"filetype=", "ft="}) {
      std::size_t found = settings.find(key);
      if (found == std::string_view::npos) continue;
      if (found != 0 && !isBlank(settings[found - 1]) && settings[found - 1] != ':') continue;
      std::string_view value = settings.substr(found + key.size());
      std::size_t end = 0;
      while (end < value.size() && !isBlank(value[end]) && value[end] != ':') ++end;
      return lookUp(kModes, value.substr(0, end));
    }
  }
  return std::nullopt;
}

// The file type the first of lines `first` to `last` (not included) with a vim mode line sets.
std::optional<std::string_view> vimFileType(const TextLines& lines, std::size_t first,
                                            std::size_t last) {
  // Most texts have no mark: one look at the colons of all the lines rules them out.
  if (first >= last || !mayHoldVimMark(lines.between(first, last))) return std::nullopt;
  for (std::size_t at = first; at < last; ++at) {
    if (std::optional<std::string_view> type = vimFileType(lines[at])) return type;
  }
  return std::nullopt;
}

// Where the lines a mode line may close a text with end: past the first lines, before the lines
// at the end that hold nothing but line ends.
std::size_t endOfLastLines(const TextLines& lines) {
  std::size_t end = lines.sizeWithCutLine();
  while (end > kModeLineReach && lines[end - 1].find_first_not_of('\r') == std::string_view::npos) {
    --end;
  }
  return end;
}

bool isInstructionLine(std::string_view line) {
  std::string_view word = nextWord(line);
  return std::find(kDockerInstructions.begin(), kDockerInstructions.end(), word) !=
         kDockerInstructions.end();
}

}  // namespace

std::optional<std::string_view> interpreterLineKind(std::span<const std::uint8_t> bytes) {
  std::string_view text = asText(bytes);
  if (!text.starts_with("#!")) return std::nullopt;
  std::string_view line = lineAt(text, 2).first;
  std::string_view program = baseName(nextWord(line));
  if (program == "env") program = baseName(envCommand(line));
  return lookUp(kInterpreters, withoutVersion(program));
}

std::optional<std::string_view> modeLineKind(const TextLines& lines) {
  // The first lines count even when the read cut them.
  std::size_t count = lines.sizeWithCutLine();
  if (count == 0) return std::nullopt;
  std::optional<std::string_view> mode = emacsMode(lines[0]);
  if (!mode && count > 1 && lines[0].starts_with("#!")) mode = emacsMode(lines[1]);
  if (mode) return mode;
  if (std::optional<std::string_view> type =
          vimFileType(lines, 0, std::min(count, kModeLineReach))) {
    return type;
  }
  if (!lines.whole() || count <= kModeLineReach) return std::nullopt;
  std::size_t end = endOfLastLines(lines);
  return vimFileType(lines, std::max(kModeLineReach, end - kModeLineReach), end);
}

bool opensAsHtml(std::span<const std::uint8_t> bytes) {
  std::string_view text = asText(bytes);
  while (true) {
    std::size_t start = text.find_first_not_of(" \t\r\n\f");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    if (!text.starts_with("<!--")) break;
    std::size_t end = text.find("-->");
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + 3);
  }
  for (std::string_view element : {"<!doctype html", "<html", "<head", "<body"}) {
    if (startsWithWord(text, element) && text.size() > element.size()) {
      char after = text[element.size()];
      if (after == '>' || isBlank(after) || after == '\n' || after == '\r') return true;
    }
  }
  return false;
}

bool opensAsUnifiedDiff(std::span<const std::uint8_t> bytes) {
  std::string_view text = asText(bytes);
  std::size_t at = 0;
  while (at < text.size()) {
    auto [found, next] = lineAt(text, at);
    std::string_view line = found;
    if (line.starts_with("--- ")) {
      auto [plus, afterPlus] = lineAt(text, next);
      return plus.starts_with("+++ ") && lineAt(text, afterPlus).first.starts_with("@@ -");
    }
    bool header = std::any_of(kDiffHeaders.begin(), kDiffHeaders.end(),
                              [line](std::string_view start) { return line.starts_with(start); });
    if (!header) return false;
    at = next;
  }
  return false;
}

bool readsAsDockerfile(const TextLines& lines) {
  bool continued = false;
  bool sawFrom = false;
  std::size_t instructions = 0;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    std::string_view content = trimmed(lines.content(at));
    bool wasContinued = std::exchange(continued, !content.empty() && content.back() == '\\');
    if (wasContinued || content.empty() || content.front() == '#') continue;
    if (!isInstructionLine(content)) return false;
    std::string_view word = nextWord(content);
    if (instructions++ == 0 && word != "FROM" && word != "ARG") return false;
    sawFrom |= word == "FROM";
  }
  return sawFrom && instructions >= 2;
}

bool opensAsCmake(const TextLines& lines) {
  // The first line counts even when the read cut it.
  for (std::size_t at = 0; at < lines.sizeWithCutLine(); ++at) {
    std::string_view content = trimmed(lines[at]);
    if (content.empty() || content.front() == '#') continue;
    if (!startsWithWord(content, "cmake_minimum_required")) return false;
    std::string_view rest =
        trimmed(content.substr(std::string_view("cmake_minimum_required").size()));
    return rest.starts_with("(");
  }
  return false;
}

namespace {

// What only TypeScript writes at the start of a statement: an ambient declaration
// ("declare function", "export declare class", ...), an exported interface or type alias, or a
// triple-slash reference to another declaration file.
constexpr std::array<std::string_view, 12> kDeclared{"var",    "let",      "const", "function",
                                                     "class",  "abstract", "enum",  "namespace",
                                                     "module", "global",   "type",  "interface"};

// Whether `word` is the first blank-separated word of `text`, which begins with no blank.
bool opensWithWord(std::string_view text, std::string_view word) {
  return text.starts_with(word) && (text.size() == word.size() || isBlank(text[word.size()]));
}

bool isTypeScriptStatement(std::string_view content) {
  if (content.starts_with("///")) {
    content = trimmed(content.substr(3));
    return content.starts_with("<reference path=") || content.starts_with("<reference types=") ||
           content.starts_with("<reference lib=");
  }
  // Most lines that begin alike begin with another word: a look at its first bytes is cheaper
  // than cutting it off, as a line of minified code may be one long word.
  if (!opensWithWord(content, "export") && !opensWithWord(content, "declare")) return false;
  std::string_view word = nextWord(content);
  bool exported = word == "export";
  if (exported) word = nextWord(content);
  if (word == "declare") {
    word = nextWord(content);
    return std::find(kDeclared.begin(), kDeclared.end(), word) != kDeclared.end();
  }
  if (!exported) return false;
  if (word == "interface") return !nextWord(content).empty();
  if (word == "type") {
    std::string_view name = nextWord(content);
    return name.starts_with("{") || content.find('=') != std::string_view::npos ||
           name.find('=') != std::string_view::npos;
  }
  return false;
}

// The leads of the lines that may hold a statement: the first bytes of its words, and the
// carriage return a statement's reading passes as it passes blanks.
constexpr std::string_view kStatementLeads = "/ed\r";

// Whether a line's content may open a statement: it begins with the statement's first word, or
// with a carriage return, which a statement's reading passes. A look at its first bytes passes
// over most lines before they are trimmed.
bool mayOpenStatement(std::string_view content) {
  return content.starts_with("///") || content.starts_with("export") ||
         content.starts_with("declare") || content.starts_with('\r');
}

// Whether a text that holds a statement only TypeScript writes is TypeScript. Flow annotates
// JavaScript with the same statements, and its files say so in a comment; and a statement counts
// only where the text writes one of its words followed by a space, as TypeScript is written. Both
// are searches of the whole text, made for the few texts that hold such a statement.
bool readsAsTypeScript(std::string_view text) {
  if (text.find("@flow") != std::string_view::npos) return false;
  return text.find("declare ") != std::string_view::npos ||
         text.find("export ") != std::string_view::npos ||
         text.find("<reference ") != std::string_view::npos;
}

}  // namespace

bool declaresTypeScript(const TextLines& lines) {
  for (char lead : kStatementLeads) {
    for (std::size_t at = lines.lastLeading(lead); at != TextLines::kNone;
         at = lines.previousLeading(at)) {
      std::string_view content = lines.content(at);
      if (mayOpenStatement(content) && isTypeScriptStatement(trimmed(content))) {
        return readsAsTypeScript(lines.text());
      }
    }
  }
  return false;
}

}  // namespace zeph
