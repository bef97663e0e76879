#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeph {

// What becomes of the C1 controls (U+0080 to U+009F) in JSON text: kept as the UTF-8 they are,
// or escaped (\u0080 to \u009f) for JSON shown on a terminal, which would obey them. Either
// way the text parses to the same string.
enum class C1Controls { kept, escaped };

// Appends `bytes` as a JSON string. Valid UTF-8 stays as it is (control characters, quote and
// backslash escaped); every byte that is not part of valid UTF-8 becomes the escape \udcXX, XX
// being the byte: a lone low surrogate, which no valid UTF-8 text can yield, so the name's bytes
// come back exactly (Python: json.loads, then .encode("utf-8", "surrogateescape")).
void appendJsonString(std::string& out, std::string_view bytes, C1Controls c1 = C1Controls::kept);

// One JSON object on one line, built member by member; the members appear in the order added.
class JsonObject {
 public:
  explicit JsonObject(C1Controls c1 = C1Controls::kept) : c1_(c1) {}

  JsonObject& add(std::string_view name, std::string_view text);
  JsonObject& add(std::string_view name, const std::optional<std::string_view>& text);
  JsonObject& add(std::string_view name, std::int64_t number);
  // `json` must already be a complete JSON value.
  JsonObject& addRaw(std::string_view name, std::string_view json);
  // The object's text, without a line end.
  std::string text() const { return text_ + '}'; }

 private:
  void startMember(std::string_view name);

  C1Controls c1_;
  std::string text_ = "{";
};

}  // namespace zeph
