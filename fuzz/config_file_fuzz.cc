// Configuration-file text and wild-card masks from arbitrary bytes: no crash, no hang, values
// within their bounds, exactly one message whenever the text is refused, and "?" taking one
// character of any script. For the masks the input is a name, a NUL and a mask.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/config_file.h"
#include "platform/directory.h"
#include "platform/text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void fuzzConfigText(std::string_view text) {
  zeph::ScanOptions options;
  zeph::SwitchContext context{options, 25};
  std::ostringstream out;
  bool accepted = zeph::applyConfigText("zeph.cfg", text, context, out);
  std::string message = out.str();
  check(options.delimiter.size() <= zeph::kMaxDelimiterLength);
  check(options.defaultMask.size() <= zeph::kMaxDefaultMaskLength);
  check(options.nameWidth <= zeph::kMaxNameWidth);
  if (accepted) {
    check(message.empty());
  } else {
    check(message.starts_with("zeph.cfg: error: ") && message.ends_with("\n\n"));
    // The token shown is never longer than a token may be.
    check(message.size() <= std::string_view("zeph.cfg: error: syntax error: \"\"\n\n").size() +
                                zeph::kMaxConfigTokenLength);
  }
}

void fuzzMask(std::string_view bytes) {
  std::size_t split = bytes.find('\0');
  if (split == std::string_view::npos) return;
  std::string_view name = bytes.substr(0, split);
  std::string_view mask = bytes.substr(split + 1);
  bool matches = zeph::platform::matchesMask(name, mask);
  check(zeph::platform::matchesMask(name, "*"));
  if (mask.find_first_of("*?") == std::string_view::npos)
    check(matches == (name == mask) || mask.ends_with(".*"));
  // A mask of question marks only matches exactly the names of that many characters.
  if (!mask.empty() && mask.find_first_not_of('?') == std::string_view::npos) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++characters) {
      at += zeph::platform::characterAt(name, at).length;
    }
    check(matches == (characters == mask.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzConfigText(bytes);
  fuzzMask(bytes);
  return 0;
}
