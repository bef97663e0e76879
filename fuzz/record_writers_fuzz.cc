// Writes fuzzed bytes as the record outputs carry them (a JSON string, a JSON object, a file's
// JSON record and CSV rows as the reports write them) and reads every one back with a strict
// reader of its own: the JSON must be valid (no raw control byte, only valid UTF-8, known escapes,
// no lone surrogate but the \udcXX that stands for a byte of invalid UTF-8) and give back exactly
// the bytes written; with the C1 controls escaped no raw one may remain; the CSV must parse back
// (RFC 4180) into rows whose path is exactly the one written.
//
// Input: a flags byte, then up to four parts, each a length byte and that many bytes (the last
// part takes the rest): path, format name, extension, a fourth text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_session.h"
#include "console/csv_report.h"
#include "console/json_report.h"
#include "console/json_writer.h"
#include "console/scan_report.h"
#include "formats/format_catalogue.h"

namespace zeph {
namespace {

[[noreturn]] void fault() {
  __builtin_trap();
}

void require(bool condition) {
  if (!condition) fault();
}

// Appends the code point as UTF-8, or the byte a \udc80 to \udcff escape stands for.
void appendCodePoint(std::string& out, std::uint32_t value) {
  if (value >= 0xDC80 && value <= 0xDCFF) {
    out += static_cast<char>(value - 0xDC00);
  } else if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

// A strict reader of JSON text: strings, numbers, null, arrays and objects.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return position_ == text_.size(); }
  bool consume(char c) {
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  char peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }

  // A string's bytes as the writer was given them; faults on anything a strict parser refuses.
  std::string string(bool c1Escaped) {
    require(consume('"'));
    std::string bytes;
    for (;;) {
      require(position_ < text_.size());
      auto c = static_cast<unsigned char>(text_[position_]);
      if (c == '"') {
        ++position_;
        return bytes;
      }
      require(c >= 0x20);
      if (c == '\\') {
        ++position_;
        escape(bytes);
      } else {
        std::size_t length = utf8Length();
        require(length > 0);
        require(!c1Escaped ||
                !(c == 0xC2 && static_cast<unsigned char>(text_[position_ + 1]) <= 0x9F));
        bytes.append(text_.substr(position_, length));
        position_ += length;
      }
    }
  }

  // Skips any value; the strings in it are read as strictly as above.
  void skipValue(bool c1Escaped) {
    char c = peek();
    if (c == '"') {
      string(c1Escaped);
    } else if (c == '[') {
      ++position_;
      if (consume(']')) return;
      do skipValue(c1Escaped);
      while (consume(','));
      require(consume(']'));
    } else if (c == '{') {
      ++position_;
      if (consume('}')) return;
      do {
        string(c1Escaped);
        require(consume(':'));
        skipValue(c1Escaped);
      } while (consume(','));
      require(consume('}'));
    } else if (text_.substr(position_, 4) == "null") {
      position_ += 4;
    } else {
      consume('-');
      require(peek() >= '0' && peek() <= '9');
      while (peek() >= '0' && peek() <= '9') ++position_;
    }
  }

 private:
  std::uint32_t hex4() {
    require(position_ + 4 <= text_.size());
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
      char c = text_[position_++];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      require(digit >= 0);
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }

  void escape(std::string& bytes) {
    require(position_ < text_.size());
    char c = text_[position_++];
    static constexpr std::string_view kSimple = "\"\\/bfnrt";
    static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    if (std::size_t index = kSimple.find(c); index != std::string_view::npos) {
      bytes += kMeaning[index];
      return;
    }
    require(c == 'u');
    std::uint32_t value = hex4();
    if (value >= 0xD800 && value <= 0xDBFF) {
      // The writer never splits a character into a surrogate pair: valid UTF-8 stays raw.
      fault();
    }
    // Only a byte of invalid UTF-8 becomes a lone low surrogate, and such a byte is never ASCII.
    if (value >= 0xDC00 && value <= 0xDFFF) require(value >= 0xDC80 && value <= 0xDCFF);
    appendCodePoint(bytes, value);
  }

  // The length of the valid UTF-8 sequence at the position, or 0.
  std::size_t utf8Length() const {
    std::string_view rest = text_.substr(position_);
    auto at = [&](std::size_t index) { return static_cast<unsigned char>(rest[index]); };
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || rest.size() < length) return 0;
    std::uint32_t value = lead & (0x3F >> (length - 1));
    for (std::size_t index = 1; index < length; ++index) {
      if ((at(index) & 0xC0) != 0x80) return 0;
      value = (value << 6) | (at(index) & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF) return 0;
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return length;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// The members of a one-level object whose values are strings, null or anything else (skipped).
std::vector<std::pair<std::string, std::optional<std::string>>> readObject(std::string_view text,
                                                                           bool c1Escaped) {
  JsonReader reader(text);
  std::vector<std::pair<std::string, std::optional<std::string>>> members;
  require(reader.consume('{'));
  if (!reader.consume('}')) {
    do {
      std::string name = reader.string(c1Escaped);
      require(reader.consume(':'));
      std::optional<std::string> value;
      if (reader.peek() == '"') {
        value = reader.string(c1Escaped);
      } else {
        reader.skipValue(c1Escaped);
      }
      members.emplace_back(std::move(name), std::move(value));
    } while (reader.consume(','));
    require(reader.consume('}'));
  }
  require(reader.atEnd());
  return members;
}

void checkJsonString(std::string_view bytes, C1Controls c1) {
  std::string written;
  appendJsonString(written, bytes, c1);
  JsonReader reader(written);
  require(reader.string(c1 == C1Controls::escaped) == bytes);
  require(reader.atEnd());
}

void checkJsonObject(std::string_view name, std::string_view text, C1Controls c1) {
  JsonObject object(c1);
  object.add(name, text).add("n", std::int64_t{-42}).add(text, std::optional<std::string_view>());
  auto members = readObject(object.text(), c1 == C1Controls::escaped);
  require(members.size() == 3);
  require(members[0].first == name && members[0].second == text);
  require(members[1].first == "n" && !members[1].second);
  require(members[2].first == text && !members[2].second);
}

std::optional<std::string> member(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& members,
    std::string_view name) {
  for (const auto& [key, value] : members) {
    if (key == name) return value;
  }
  fault();
}

// A console of a string, redirected or (with its C1 controls escaped) a terminal.
struct StringConsole {
  explicit StringConsole(bool terminal)
      : session(options, ConsoleDevice{&out, terminal, false, 25, 80, {}, {}}) {}

  ScanOptions options;
  std::ostringstream out;
  std::ostringstream messages;
  ConsoleSession session;
};

void checkJsonRecord(std::string_view path, std::string_view name, const IdentifyResult& result,
                     C1Controls c1) {
  FormatCatalogue catalogue;
  StringConsole console(c1 == C1Controls::escaped);
  JsonReport report(console.session, catalogue, console.messages);
  FoundFile file{std::string(name), std::string(path), result, {}};
  require(report.fileIdentified(file) == ReportAction::proceed);
  std::string record = console.out.str();
  require(record.ends_with('\n'));
  record.pop_back();
  auto members = readObject(record, c1 == C1Controls::escaped);
  require(member(members, "path") == path);
  require(member(members, "text") == resultText(result));
  std::optional<std::string> format = member(members, "format");
  require(format.has_value() == namesRecord(result));
  if (format) require(*format == result.record->nameText());
}

// A strict RFC 4180 reader of rows ending in CR LF: quoted fields double their quotes; an unquoted
// field holds no quote, CR or LF.
std::vector<std::vector<std::string>> readCsv(std::string_view text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  std::size_t position = 0;
  auto endField = [&] { rows.back().push_back(std::exchange(field, std::string())); };
  while (position < text.size()) {
    if (text[position] == '"') {
      for (++position;; ++position) {
        require(position < text.size());
        if (text[position] != '"') {
          field += text[position];
        } else if (position + 1 < text.size() && text[position + 1] == '"') {
          field += '"';
          ++position;
        } else {
          break;
        }
      }
      ++position;
    } else {
      while (position < text.size() && text[position] != ',' && text[position] != '\r') {
        require(text[position] != '"' && text[position] != '\n');
        field += text[position++];
      }
    }
    require(position < text.size());
    if (text[position] == ',') {
      endField();
      ++position;
      continue;
    }
    require(text.substr(position, 2) == "\r\n");
    position += 2;
    endField();
    if (position < text.size()) rows.emplace_back();
  }
  return rows;
}

// Each field, the path of a file the report writes a row for, comes back whole (a NUL as "?", as
// redirected output shows it), in a row of as many columns as the header.
void checkCsv(const std::vector<std::string_view>& fields) {
  FormatCatalogue catalogue;
  StringConsole console(false);
  CsvReport report(console.session, catalogue, console.messages);
  for (std::string_view field : fields) {
    FoundFile file{std::string(field), std::string(field), {IdentifyCode::unknownFormat}, {}};
    require(report.fileIdentified(file) == ReportAction::proceed);
  }
  std::vector<std::vector<std::string>> rows = readCsv(console.out.str());
  require(rows.size() == fields.size() + 1);
  for (std::size_t index = 0; index < fields.size(); ++index) {
    require(rows[index + 1].size() == rows[0].size());
    std::string expected(fields[index]);
    std::replace(expected.begin(), expected.end(), '\0', '?');
    require(rows[index + 1][0] == expected);
  }
}

std::vector<std::string_view> parts(std::string_view input) {
  std::vector<std::string_view> split;
  while (split.size() < 3 && !input.empty()) {
    std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
    split.push_back(input.substr(1, length));
    input.remove_prefix(1 + length);
  }
  split.push_back(input);
  while (split.size() < 4) split.emplace_back();
  return split;
}

IdentifyResult resultFor(std::uint8_t flags, const FormatRecord& record) {
  switch (flags >> 6) {
    case 0:
      return {IdentifyCode::cannotOpen, nullptr};
    case 1:
      return {IdentifyCode::unknownFormat, nullptr};
    case 2:
      return {IdentifyCode::identified, &record};
    default:
      return {IdentifyCode::doubtful, &record};
  }
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  if (size == 0) return 0;
  std::uint8_t flags = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> fields = parts(input);
  for (C1Controls c1 : {C1Controls::kept, C1Controls::escaped}) {
    checkJsonString(input, c1);
    checkJsonObject(fields[0], fields[3], c1);
    FormatRecord record(fields[1], fields[2], 0);
    checkJsonRecord(fields[0], fields[3], resultFor(flags, record), c1);
  }
  checkCsv({fields.begin(), fields.begin() + 1 + (flags & 3)});
  return 0;
}
