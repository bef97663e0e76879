#include "driver/config_file.h"

#include <string_view>

#include "platform/decimal.h"
#include "platform/files.h"

namespace zeph {

namespace {

static_assert(kMaxConfigFileSize == 1024 * 1024, "the message below names the limit");

// One token as read: its first 259 characters and whether more followed.
struct ConfigToken {
  std::string text;
  bool tooLong = false;
  bool insideQuotes = false;

  void append(char c) {
    if (text.size() < kMaxConfigTokenLength) {
      text += c;
    } else {
      tooLong = true;
    }
  }
};

// Reads the token that starts at `at`: whitespace outside quotes or the end of the file ends it;
// a quoted stretch keeps everything, line ends included, up to its closing quote.
ConfigToken readToken(std::string_view content, std::size_t& at) {
  ConfigToken token;
  for (; at < content.size(); ++at) {
    char c = content[at];
    if (!token.insideQuotes && platform::isCSpace(c)) break;
    if (c == '"') token.insideQuotes = !token.insideQuotes;
    token.append(c);
  }
  return token;
}

void skipSpace(std::string_view content, std::size_t& at) {
  while (at < content.size() && platform::isCSpace(content[at])) ++at;
}

void writeError(std::ostream& out, const std::string& name, std::string_view message) {
  out << name << ": error: " << message << std::endl << std::endl;
}

}  // namespace

ConfigFileRead readConfigFile(const std::string& name, std::span<const std::string> directories,
                              SwitchContext& context, std::ostream& out) {
  ConfigFileRead read;
  for (const std::string& directory : directories) {
    if (directory.empty()) continue;
    std::string path = directory + name;
    // Every entry on the way is one only the user or root can change, so the file read below is
    // the one checked.
    platform::OwnershipCheck check = platform::checkOwnFile(path);
    // A directory others can write is refused before its file is looked for: only a file that is
    // there is worth a word.
    if (check.result == platform::Ownership::untrusted) {
      if (platform::pathExists(path)) read.ignored.push_back({path, check});
      continue;
    }
    if (check.result != platform::Ownership::trusted) continue;
    platform::WholeFile file = platform::readWholeFile(path, kMaxConfigFileSize);
    switch (file.outcome) {
      case platform::WholeFileRead::unreadable:
        continue;
      case platform::WholeFileRead::tooLarge:
        writeError(out, name, "file too large (more than 1 MiB)");
        read.good = false;
        return read;
      case platform::WholeFileRead::read:
        break;
    }
    read.good = applyConfigText(name, file.content, context, out);
    return read;
  }
  return read;
}

bool applyConfigText(const std::string& name, std::string_view content, SwitchContext& context,
                     std::ostream& out) {
  std::size_t at = 0;
  skipSpace(content, at);
  while (at < content.size()) {
    ConfigToken token = readToken(content, at);
    if (token.insideQuotes) {
      writeError(out, name, "syntax error: " + token.text);
      return false;
    }
    if (token.tooLong || !token.text.starts_with('/') || !applySwitch(context, token.text, true)) {
      writeError(out, name, "bad switch \"" + token.text + "\"");
      return false;
    }
    skipSpace(content, at);
  }
  return true;
}

}  // namespace zeph
