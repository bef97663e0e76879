/*
 * Gives std::cout a fixed 64 KiB buffer whose fill count and writing flag are lock-free atomics,
 * so a signal handler can drain it. Stream writes go through xsputn, which copies bytes in and
 * writes them to descriptor 1 when the buffer is full; sync writes everything. writePendingOutput
 * does nothing until bufferStandardOutput has installed the buffer, and unbufferStandardOutput
 * flushes it before putting the saved buffer back.
 */
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/output.h"

namespace zeph::platform {

namespace {

// Standard output's buffer. Bytes are appended first and counted after, so a signal handler
// that reads the count never sees a byte that is not yet there.
class PendingOutput final : public std::streambuf {
 public:
  // Writes what waits; false on a write error (the bytes are dropped then).
  bool flush() {
    // The flag goes up before the write, so a handler arriving mid-write leaves the bytes alone
    // instead of writing them twice.
    writing_.store(true);
    bool written = writeAll(bytes_, length_.load());
    length_.store(0);
    writing_.store(false);
    return written;
  }

  void writeFromSignalHandler() {
    if (writing_.load()) return;
    writeAll(bytes_, length_.load());
    length_.store(0);
  }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    std::streamsize stored = 0;
    while (stored < count) {
      std::size_t length = length_.load();
      // A full buffer is written out before more is copied in; if that write fails, the count
      // stored so far tells the stream how much was taken.
      if (length == kCapacity) {
        if (!flush()) return stored;
        length = 0;
      }
      std::size_t part = std::min(kCapacity - length, static_cast<std::size_t>(count - stored));
      std::memcpy(bytes_ + length, text + stored, part);
      length_.store(length + part);
      stored += static_cast<std::streamsize>(part);
    }
    return stored;
  }

  int_type overflow(int_type character) override {
    // An end-of-file argument stores nothing, and not_eof reports success.
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(0);
    char byte = traits_type::to_char_type(character);
    return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
  }

  int sync() override { return flush() ? 0 : -1; }

 private:
  static constexpr std::size_t kCapacity = 64 * 1024;

  static bool writeAll(const char* bytes, std::size_t length) {
    while (length > 0) {
      ssize_t written = ::write(STDOUT_FILENO, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
    return true;
  }

  char bytes_[kCapacity];
  std::atomic<std::size_t> length_{0};
  std::atomic<bool> writing_{false};
};

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

PendingOutput& pendingOutput() {
  static PendingOutput buffer;
  return buffer;
}

std::atomic<std::streambuf*> ownBuffer{nullptr};
std::atomic<bool> installed{false};

}  // namespace

void bufferStandardOutput() {
  if (installed.load()) return;
  std::cout.flush();
  PendingOutput& buffer = pendingOutput();
  // rdbuf hands back the previous buffer, which is kept so that unbuffering can restore it.
  ownBuffer.store(std::cout.rdbuf(&buffer));
  installed.store(true);
}

void unbufferStandardOutput() {
  if (!installed.load()) return;
  std::cout.flush();
  // Cleared before cout is pointed back, so a handler from here on leaves the emptied buffer
  // alone.
  installed.store(false);
  std::cout.rdbuf(ownBuffer.load());
}

void writePendingOutput() {
  if (installed.load()) pendingOutput().writeFromSignalHandler();
}

}  // namespace zeph::platform
