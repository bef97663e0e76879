#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_output.h"

namespace zeph::platform {

namespace {

// Larger writes go out in one system call each; smaller ones are gathered up to this size.
constexpr std::size_t kBufferSize = 16384;

}  // namespace

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor) {
  pending_.reserve(kBufferSize);
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
  if (errorCode_ != 0) return 0;
  pending_.append(text, static_cast<std::size_t>(count));
  if (pending_.size() >= kBufferSize && !writePending()) return 0;
  return count;
}

int DescriptorOutput::sync() {
  return writePending() ? 0 : -1;
}

bool DescriptorOutput::writePending() {
  std::size_t done = 0;
  while (errorCode_ == 0 && done < pending_.size()) {
    ssize_t written = ::write(descriptor_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      errorCode_ = written < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
  return errorCode_ == 0;
}

DescriptorOutput& standardOutput() {
  static DescriptorOutput output(STDOUT_FILENO);
  return output;
}

}  // namespace zeph::platform
