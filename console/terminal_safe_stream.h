#pragma once

#include <ostream>
#include <streambuf>

namespace zeph {

// A stream for messages bound for a terminal: it passes its text on to `target` at once, line
// ends as they are and everything else as platform::terminalSafeText shows it, so a name or a
// switch quoted in a message cannot steer the terminal. Holding nothing back, its text and what is
// written to `target` directly keep their order.
class TerminalSafeStream final : public std::ostream {
 public:
  explicit TerminalSafeStream(std::ostream& target);
  TerminalSafeStream(const TerminalSafeStream&) = delete;
  TerminalSafeStream& operator=(const TerminalSafeStream&) = delete;

 private:
  class Buffer final : public std::streambuf {
   public:
    explicit Buffer(std::ostream& target) : target_(target) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    std::ostream& target_;
  };

  Buffer buffer_;
};

}  // namespace zeph
