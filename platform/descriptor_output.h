#pragma once

#include <atomic>
#include <cstddef>
#include <streambuf>

namespace zeph::platform {

// A stream buffer writing to a file descriptor (standard output) that remembers why a write
// failed: a write error is reported with its cause, which a C library stream forgets as soon as
// any later call sets errno. Text is held until a flush or until the buffer is full; after the
// first failure nothing more is written. A full buffer writes its whole lines and keeps the line
// it is in the middle of, so that between flushes the descriptor only ever receives whole lines
// (records). What is held can still be written from a signal handler (writeFromSignalHandler),
// so a run ended by a termination signal loses none of its finished lines and cuts none.
class DescriptorOutput final : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno of the first failed write; 0 while every write succeeded.
  int errorCode() const { return errorCode_.load(); }

  // Writes the whole lines held, and never the unfinished line after them; nothing when the
  // signal came in the middle of a write (the bytes being written could then not be told from
  // those already written). Safe in a signal handler on the thread that writes to this buffer.
  void writeFromSignalHandler();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Room for the longest record a run writes (a JSON line escapes every byte of a long path)
  // with the line before it, so a line is cut only when it is longer than that.
  static constexpr std::size_t kCapacity = 65536;

  // Writes what is held up to `end` and moves the rest to the front.
  bool writePending(std::size_t end);
  // Where the whole lines held end: just past the last line feed, or 0.
  std::size_t wholeLinesEnd(std::size_t length) const;
  bool writeAll(const char* bytes, std::size_t length);

  int descriptor_;
  // Bytes are stored first and counted after, so a signal handler reading the count never sees
  // a byte that is not yet there.
  char pending_[kCapacity];
  std::atomic<std::size_t> length_{0};
  std::atomic<bool> writing_{false};
  std::atomic<int> errorCode_{0};
};

// The process's standard output as a DescriptorOutput, created on first use.
DescriptorOutput& standardOutput();

// standardOutput().writeFromSignalHandler() once standard output has been used; safe in a
// signal handler.
void writePendingStandardOutput();

}  // namespace zeph::platform
