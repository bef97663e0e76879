#pragma once

#include <streambuf>
#include <string>

namespace zeph::platform {

// A stream buffer writing to a file descriptor (standard output) that remembers why a write
// failed: a write error is reported with its cause, which a C library stream forgets as soon as
// any later call sets errno. Text is held until a flush or until the buffer is full; after the
// first failure nothing more is written.
class DescriptorOutput final : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno of the first failed write; 0 while every write succeeded.
  int errorCode() const { return errorCode_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool writePending();

  int descriptor_;
  std::string pending_;
  int errorCode_ = 0;
};

// The process's standard output as a DescriptorOutput, created on first use.
DescriptorOutput& standardOutput();

}  // namespace zeph::platform
