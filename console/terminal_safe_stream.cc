/*
 * Makes TerminalSafeStream's buffer hold nothing back. Every write, whether one character or a
 * block, is split at line ends and each line goes through platform::terminalSafeText. The result
 * goes to the target stream at once, and flushes are passed on to it.
 */
#include "console/terminal_safe_stream.h"

#include <string>
#include <string_view>

#include "platform/text.h"

namespace zeph {

TerminalSafeStream::TerminalSafeStream(std::ostream& target)
    : std::ostream(nullptr), buffer_(target) {
  // The base was built with no buffer, so the member buffer is attached only once it exists.
  rdbuf(&buffer_);
}

TerminalSafeStream::Buffer::int_type TerminalSafeStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TerminalSafeStream::Buffer::xsputn(const char* text, std::streamsize count) {
  std::string_view rest(text, static_cast<std::size_t>(count));
  std::string shown;
  for (;;) {
    std::size_t lineEnd = rest.find('\n');
    shown += platform::terminalSafeText(rest.substr(0, lineEnd));
    if (lineEnd == std::string_view::npos) break;
    shown += '\n';
    rest.remove_prefix(lineEnd + 1);
  }
  target_.write(shown.data(), static_cast<std::streamsize>(shown.size()));
  // Success reports the caller's whole count even though the escaped text may be longer.
  return target_ ? count : 0;
}

int TerminalSafeStream::Buffer::sync() {
  target_.flush();
  return target_ ? 0 : -1;
}

}  // namespace zeph
