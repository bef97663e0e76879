#include "library/detail_text.h"

#include <algorithm>
#include <string_view>

namespace zeph {

namespace {

// One value's wording for a key; an empty `value` stands for any value, written where `{}` is.
// An empty wording leaves the fact out of the text.
struct Wording {
  std::string_view key;
  std::string_view value;
  std::string_view words;
  // Joined to the phrase before with a space rather than ", ".
  bool joins = false;
};

constexpr Wording kWordings[] = {
    {"bits", "", "{}-bit"},
    {"endian", "little", "LSB", true},
    {"endian", "big", "MSB", true},
    {"machine", "", "{}", true},
    {"kind", "", "{}"},
    {"linking", "static", "statically linked"},
    {"linking", "dynamic", "dynamically linked"},
    {"interpreter", "", "interpreter {}"},
    {"os", "", "for {}"},
    {"build_id", "", "BuildID {}"},
    {"debug", "true", "with debug_info"},
    {"debug", "false", ""},
    {"stripped", "true", "stripped"},
    {"stripped", "false", "not stripped"},
    {"subsystem", "", "{} subsystem"},
    {"dll", "true", "DLL"},
    {"dll", "false", ""},
    {"dotnet", "true", ".NET assembly"},
    {"dotnet", "false", ""},
    {"mtime", "", "last modified {}"},
};

const Wording* wordingOf(const DetailField& field) {
  for (const Wording& wording : kWordings) {
    if (wording.key == field.key && (wording.value.empty() || wording.value == field.value)) {
      return &wording;
    }
  }
  return nullptr;
}

std::string spaced(std::string_view key) {
  std::string words(key);
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

void appendWords(std::string& text, std::string_view words, std::string_view value) {
  std::size_t slot = words.find("{}");
  if (slot == std::string_view::npos) {
    text += words;
    return;
  }
  text.append(words.substr(0, slot)).append(value).append(words.substr(slot + 2));
}

// The plain wording of a key that has none of its own.
void appendPlain(std::string& text, const DetailField& field) {
  if (field.value == "true") {
    text += spaced(field.key);
  } else if (field.value == "false") {
    // "not encrypted", but "no alpha" for has_alpha.
    std::string_view key = field.key;
    bool possession = key.starts_with("has_");
    text.append(possession ? "no " : "not ").append(spaced(possession ? key.substr(4) : key));
  } else {
    text.append(spaced(field.key)).append(" ").append(field.value);
  }
}

}  // namespace

void appendDetailText(std::string& text, const Detail& detail) {
  for (const DetailField& field : detail) {
    const Wording* wording = wordingOf(field);
    if (wording != nullptr && wording->words.empty()) continue;
    text += wording != nullptr && wording->joins ? " " : ", ";
    if (wording != nullptr) {
      appendWords(text, wording->words, field.value);
    } else {
      appendPlain(text, field);
    }
  }
}

}  // namespace zeph
