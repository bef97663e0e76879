#include "driver/command_line.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"

namespace zeph {

namespace {

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kStandardInput = "-";

// The package's own word, taken only as the first argument; anywhere else it stays a mask.
constexpr std::string_view kUpdateDatafile = "--update-datafile";

bool isDashOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && argument != kEndOfOptions &&
         argument != kUpdateDatafile;
}

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result.append(1, '\'').append(text).append(1, '\'');
  return result;
}

bool isSwitch(std::string_view argument) {
  return !argument.empty() && argument[0] == '/';
}

bool asksForHelp(const Setting& setting) {
  RunChoices choices;
  if (setting.row->setChoice != nullptr) setting.row->setChoice(choices, setting.value);
  return choices.showHelp;
}

// Choices are the run's as soon as they are read; settings wait for the configuration file.
void take(CommandLine& line, Setting setting) {
  if (setting.row->setChoice != nullptr) {
    setting.row->setChoice(line.choices, setting.value);
  } else {
    line.settings.push_back(std::move(setting));
  }
}

// The masks form: the leading switches, then "--" if it follows them, then the masks. Every
// leading switch is read: a help switch before any "/nc" shows the usage whatever else is there,
// and "/nc" skips the configuration file wherever it stands among them.
void readMasksForm(std::span<const std::string> arguments, CommandLine& line) {
  std::size_t at = 0;
  for (; at < arguments.size() && isSwitch(arguments[at]); ++at) {
    std::optional<Setting> setting = readSwitch(arguments[at], false);
    // "/nc" ends the look-out for help: a help switch after it is a bad switch.
    if (setting && asksForHelp(*setting) && line.choices.noConfig) setting.reset();
    if (setting) {
      take(line, std::move(*setting));
    } else {
      line.settings.push_back({nullptr, {0, arguments[at]}});
    }
  }
  if (at < arguments.size() && arguments[at] == kEndOfOptions) ++at;
  line.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
}

// Reads the arguments one by one; `next_` is the index of the argument after the current one,
// moved on when an option takes it as its value.
class PathsReader {
 public:
  PathsReader(std::span<const std::string> arguments, CommandLine& line)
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
  bool finished() const {
    return line_.choices.showHelp || line_.choices.showVersion || !line_.error.empty();
  }

  void readLong(std::string_view body) {
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    std::string shown = quoted(std::string("--").append(name));
    const OptionRow* row = optionNamed(name);
    if (row == nullptr) return refuse("unrecognized option " + shown);
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (row->dashValue == DashValue::none) return refuse("option " + shown + " takes no value");
      value = body.substr(equals + 1);
    } else if (row->dashValue == DashValue::required) {
      if (next_ >= arguments_.size()) return refuse("option " + shown + " needs a value");
      value = arguments_[next_++];
    }
    takeValue(*row, value, shown);
  }

  // "-bq" is "-b -q"; a letter that must have a value takes the rest ("-j4") or the next
  // argument; one that may have a number takes the rest when a digit begins it ("-r2", but
  // "-rq" is "-r -q").
  void readShortCluster(std::string_view letters) {
    for (std::size_t at = 0; at < letters.size() && !finished(); ++at) {
      const OptionRow* row = optionLettered(letters[at]);
      std::string shown = quoted(std::string("-") + letters[at]);
      if (row == nullptr) return refuse("invalid option " + shown);
      std::string_view rest = letters.substr(at + 1);
      std::string_view value;
      if (row->dashValue == DashValue::required) {
        if (!rest.empty()) {
          value = rest;
        } else if (next_ < arguments_.size()) {
          value = arguments_[next_++];
        } else {
          return refuse("option " + shown + " needs a value");
        }
        at = letters.size();
      } else if (row->dashValue == DashValue::optional && startsWithDigit(rest)) {
        value = rest;
        at = letters.size();
      }
      takeValue(*row, value, shown);
    }
  }

  static bool startsWithDigit(std::string_view text) {
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
  }

  void takeValue(const OptionRow& row, std::string_view text, const std::string& shown) {
    std::optional<OptionValue> value = readDashValue(row, text);
    if (!value) return refuse("invalid value " + quoted(text) + " for " + shown);
    take(line_, {&row, std::move(*value)});
  }

  // Slash switches mean here what they mean before masks; "/?" and "/h" ask for the help and
  // "/nc" skips the configuration file wherever they stand.
  void readSlashSwitch(const std::string& token) {
    std::optional<Setting> setting = readSwitch(token, false);
    if (!setting) return refuse("bad switch " + quoted(token));
    take(line_, std::move(*setting));
  }

  void refuse(std::string message) { line_.error = std::move(message); }

  std::span<const std::string> arguments_;
  CommandLine& line_;
  std::size_t next_ = 0;
};

// The operands and file lists that read standard input: it can be read once only, and a second
// reader would find nothing left.
std::size_t standardInputReaders(const CommandLine& line) {
  ScanOptions listed;
  SwitchContext context{listed};
  RunChoices choices;
  for (const Setting& setting : line.settings) applySetting(setting, context, choices);
  auto readers = std::count(line.operands.begin(), line.operands.end(), kStandardInput);
  readers += std::count(listed.fileLists.begin(), listed.fileLists.end(), kStandardInput);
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

CommandLine readCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  line.form = commandFormOf(arguments);
  if (line.form == CommandForm::masks) {
    readMasksForm(arguments, line);
    return line;
  }
  PathsReader(arguments, line).readAll();
  // Help and version end the reading before anything is read, standard input included.
  bool answered = line.choices.showHelp || line.choices.showVersion;
  if (line.error.empty() && !answered && standardInputReaders(line) > 1) {
    line.error = "standard input (" + quoted(kStandardInput) + ") given more than once";
  }
  return line;
}

}  // namespace zeph
