/*
 * Buffers output in a fixed array for one descriptor and writes it with write(2), keeping the
 * first error so that later output is dropped. xsputn copies text into the array and, when it will
 * not fit, first writes out the buffered whole lines through writePending; sync writes everything
 * pending. The length, the writing flag and the error code are atomics, so writeFromSignalHandler,
 * reached through writePendingStandardOutput, can write standard output's whole lines from a
 * handler, and it does nothing while a write is already under way.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/descriptor_output.h"

namespace zeph::platform {

namespace {

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// Set once standard output exists, so that a signal handler never creates it.
std::atomic<DescriptorOutput*> standardOutputMade{nullptr};

}  // namespace

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor) {}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  // Flushing with eof stores nothing and reports success, since eof is no character.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
  std::streamsize stored = 0;
  while (stored < count) {
    if (errorCode_.load() != 0) return stored;
    std::size_t length = length_.load();
    if (kCapacity - length < static_cast<std::size_t>(count - stored)) {
      // Whole lines go out to make room. A line longer than the whole buffer cannot be kept
      // whole: it goes out as far as it came once it fills the buffer.
      std::size_t end = wholeLinesEnd(length);
      // A buffer full with no newline in it has no whole line to give, so all of it goes out, the
      // partial line too.
      if (end == 0 && length == kCapacity) end = length;
      // After a failed write the bytes stored so far are reported, so the stream sees a short
      // write.
      if (end != 0 && !writePending(end)) return stored;
      length = length_.load();
    }
    std::size_t part = std::min(kCapacity - length, static_cast<std::size_t>(count - stored));
    std::memcpy(pending_ + length, text + stored, part);
    length_.store(length + part);
    stored += static_cast<std::streamsize>(part);
  }
  return stored;
}

int DescriptorOutput::sync() {
  return writePending(length_.load()) ? 0 : -1;
}

std::size_t DescriptorOutput::wholeLinesEnd(std::size_t length) const {
  while (length > 0 && pending_[length - 1] != '\n') --length;
  return length;
}

bool DescriptorOutput::writePending(std::size_t end) {
  // Raised before the write, so that a signal handler arriving meanwhile leaves the buffer alone.
  writing_.store(true);
  std::size_t length = length_.load();
  if (errorCode_.load() == 0) writeAll(pending_, end);
  std::memmove(pending_, pending_ + end, length - end);
  length_.store(length - end);
  writing_.store(false);
  return errorCode_.load() == 0;
}

void DescriptorOutput::writeFromSignalHandler() {
  if (writing_.load() || errorCode_.load() != 0) return;
  std::size_t length = length_.load();
  std::size_t end = wholeLinesEnd(length);
  writeAll(pending_, end);
  std::memmove(pending_, pending_ + end, length - end);
  length_.store(length - end);
}

bool DescriptorOutput::writeAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(descriptor_, bytes, length);
    // Interrupted before anything was written: the same write is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that moved no bytes sets no errno, so EIO stands for it.
      errorCode_.store(written < 0 ? errno : EIO);
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

DescriptorOutput& standardOutput() {
  static DescriptorOutput output(STDOUT_FILENO);
  // Published only after the static exists, which is made on the first call.
  standardOutputMade.store(&output);
  return output;
}

void writePendingStandardOutput() {
  DescriptorOutput* output = standardOutputMade.load();
  if (output != nullptr) output->writeFromSignalHandler();
}

}  // namespace zeph::platform
