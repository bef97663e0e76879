#include "driver/command_line.h"

#include <algorithm>

#include "console/scan_options.h"
#include "driver/switches.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zeph {

namespace {

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kStandardInput = "-";
// A file list read from standard input, as "-f -" and "/@-" give it.
constexpr std::string_view kStandardInputList = "/@-";

// The package's own word, taken only as the first argument; anywhere else it stays a mask.
constexpr std::string_view kUpdateDatafile = "--update-datafile";

bool isDashOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && argument != kEndOfOptions &&
         argument != kUpdateDatafile;
}

bool isAllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What an option does with its value: nothing, a value it must have, or one it may have (only
// after "=").
enum class ValueKind { none, required, optional };

struct OptionRule {
  std::string_view longName;
  char shortName;  // 0: none
  ValueKind value;
  // Records the option; false when its value is refused.
  bool (*apply)(PathsCommandLine& line, std::string_view value);
};

bool addSwitch(PathsCommandLine& line, std::string token) {
  line.switches.push_back(std::move(token));
  return true;
}

bool addNumberSwitch(PathsCommandLine& line, char letter, std::string_view value) {
  if (!isAllDigits(value)) return false;
  return addSwitch(line, std::string("/") + letter + std::string(value));
}

bool setColor(PathsCommandLine& line, std::string_view value) {
  constexpr std::pair<std::string_view, ColorChoice> kWords[] = {
      {"", ColorChoice::always},
      {"always", ColorChoice::always},
      {"never", ColorChoice::never},
      {"auto", ColorChoice::automatic},
  };
  for (const auto& [word, choice] : kWords) {
    if (value == word) {
      line.color = choice;
      return true;
    }
  }
  return false;
}

bool setOutput(PathsCommandLine& line, std::string_view value) {
  for (std::string_view word : {"text", "json", "csv"}) {
    if (value == word) return addSwitch(line, "/o" + std::string(value));
  }
  return false;
}

constexpr OptionRule kOptionRules[] = {
    {"recursive", 'r', ValueKind::optional,
     [](PathsCommandLine& l, std::string_view v) {
       return v.empty() ? addSwitch(l, "/r") : addNumberSwitch(l, 'r', v);
     }},
    {"jobs", 'j', ValueKind::required,
     [](PathsCommandLine& l, std::string_view v) { return addNumberSwitch(l, 'j', v); }},
    {"width", 'w', ValueKind::required,
     [](PathsCommandLine& l, std::string_view v) { return addNumberSwitch(l, 'w', v); }},
    {"separator", 'd', ValueKind::required,
     [](PathsCommandLine& l, std::string_view v) {
       l.separator = std::string(v.substr(0, std::min(v.size(), kMaxDelimiterLength)));
       return true;
     }},
    {"files-from", 'f', ValueKind::required,
     [](PathsCommandLine& l, std::string_view v) {
       return !v.empty() && addSwitch(l, "/@" + std::string(v));
     }},
    {"output", 0, ValueKind::required, setOutput},
    {"json", 0, ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return addSwitch(l, "/ojson"); }},
    {"csv", 0, ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return addSwitch(l, "/ocsv"); }},
    {"brief", 'b', ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return l.brief = true; }},
    {"mime-type", 'i', ValueKind::none,
     [](PathsCommandLine& l, std::string_view) {
       l.content = ResultContent::mimeType;
       return true;
     }},
    {"mime", 0, ValueKind::none,
     [](PathsCommandLine& l, std::string_view) {
       l.content = ResultContent::mimeWithParameters;
       return true;
     }},
    {"quiet", 'q', ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return l.quiet = true; }},
    {"color", 0, ValueKind::optional, setColor},
    {"no-config", 0, ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return l.noConfig = true; }},
    {"no-progress", 0, ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return l.noProgress = true; }},
    {"dump-catalogue", 0, ValueKind::optional,
     [](PathsCommandLine& l, std::string_view v) {
       l.dumpCatalogue = std::string(v);
       return true;
     }},
    {"help", 'h', ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return l.showHelp = true; }},
    {"version", 'V', ValueKind::none,
     [](PathsCommandLine& l, std::string_view) { return l.showVersion = true; }},
};

const OptionRule* ruleNamed(std::string_view longName) {
  for (const OptionRule& rule : kOptionRules) {
    if (rule.longName == longName) return &rule;
  }
  return nullptr;
}

const OptionRule* ruleLettered(char letter) {
  for (const OptionRule& rule : kOptionRules) {
    if (rule.shortName != 0 && rule.shortName == letter) return &rule;
  }
  return nullptr;
}

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result.append(1, '\'').append(text).append(1, '\'');
  return result;
}

// Reads the arguments one by one; `next` is the index of the argument after the current one,
// moved on when an option takes it as its value.
class Reader {
 public:
  Reader(std::span<const std::string> arguments, PathsCommandLine& line)
      : arguments_(arguments), line_(line) {}

  void readAll() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size() && !finished();) {
      const std::string& argument = arguments_[next_++];
      if (optionsEnded || argument == kStandardInput) {
        line_.operands.push_back(argument);
      } else if (argument == kEndOfOptions) {
        optionsEnded = true;
      } else if (argument.starts_with("--")) {
        readLong(std::string_view(argument).substr(2));
      } else if (isDashOption(argument)) {
        readShortCluster(std::string_view(argument).substr(1));
      } else if (argument.starts_with('/') && !readsAsPath(argument)) {
        readSlashSwitch(argument);
      } else {
        line_.operands.push_back(argument);
      }
    }
  }

 private:
  bool finished() const { return line_.showHelp || line_.showVersion || !line_.error.empty(); }

  void readLong(std::string_view body) {
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionRule* rule = ruleNamed(name);
    if (rule == nullptr) return refuse("unrecognized option " + quoted("--" + std::string(name)));
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (rule->value == ValueKind::none) {
        return refuse("option " + quoted("--" + std::string(name)) + " takes no value");
      }
      value = body.substr(equals + 1);
    } else if (rule->value == ValueKind::required) {
      if (next_ >= arguments_.size()) {
        return refuse("option " + quoted("--" + std::string(name)) + " needs a value");
      }
      value = arguments_[next_++];
    }
    if (!rule->apply(line_, value)) {
      refuse("invalid value " + quoted(value) + " for " + quoted("--" + std::string(name)));
    }
  }

  // "-bq" is "-b -q"; a letter that takes a value takes the rest ("-j4") or the next argument.
  void readShortCluster(std::string_view letters) {
    for (std::size_t at = 0; at < letters.size() && !finished(); ++at) {
      const OptionRule* rule = ruleLettered(letters[at]);
      std::string shown = quoted(std::string("-") + letters[at]);
      if (rule == nullptr) return refuse("invalid option " + shown);
      std::string_view value;
      if (rule->value == ValueKind::required) {
        if (at + 1 < letters.size()) {
          value = letters.substr(at + 1);
        } else if (next_ < arguments_.size()) {
          value = arguments_[next_++];
        } else {
          return refuse("option " + shown + " needs a value");
        }
        at = letters.size();
      }
      if (!rule->apply(line_, value)) refuse("invalid value " + quoted(value) + " for " + shown);
    }
  }

  // Slash switches mean here what they mean before masks; "/?" and "/h" ask for the help.
  void readSlashSwitch(const std::string& token) {
    std::string_view word = std::string_view(token).substr(1);
    if (word == "?" || platform::equalsIgnoringAsciiCase(word, "h")) {
      line_.showHelp = true;
      return;
    }
    if (platform::equalsIgnoringAsciiCase(word, "nc")) {
      line_.noConfig = true;
      return;
    }
    ScanOptions scratch;
    SwitchContext context{scratch};
    if (!applySwitch(context, token, false)) return refuse("bad switch " + quoted(token));
    line_.switches.push_back(token);
  }

  void refuse(std::string message) { line_.error = std::move(message); }

  std::span<const std::string> arguments_;
  PathsCommandLine& line_;
  std::size_t next_ = 0;
};

// The operands and file lists that read standard input: it can be read once only, and a second
// reader would find nothing left.
std::size_t standardInputReaders(const PathsCommandLine& line) {
  auto readers = std::count(line.operands.begin(), line.operands.end(), kStandardInput);
  readers += std::count(line.switches.begin(), line.switches.end(), kStandardInputList);
  return static_cast<std::size_t>(readers);
}

}  // namespace

bool readsAsPath(std::string_view argument) {
  if (!argument.starts_with('/') || argument.starts_with("/@")) return false;
  return argument.find('/', 1) != std::string_view::npos ||
         platform::pathExists(std::string(argument));
}

CommandForm commandFormOf(std::span<const std::string> arguments) {
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded) {
      if (argument == kEndOfOptions) {
        optionsEnded = true;
        continue;
      }
      if (argument == kStandardInput || isDashOption(argument) || readsAsPath(argument)) {
        return CommandForm::paths;
      }
    }
    // No mask names a directory: masks match files only.
    if (platform::isDirectory(argument)) {
      return CommandForm::paths;
    }
  }
  return CommandForm::masks;
}

PathsCommandLine readPathsCommandLine(std::span<const std::string> arguments) {
  PathsCommandLine line;
  Reader(arguments, line).readAll();
  if (line.error.empty() && standardInputReaders(line) > 1) {
    line.error = "standard input (" + quoted(kStandardInput) + ") given more than once";
  }
  return line;
}

}  // namespace zeph
