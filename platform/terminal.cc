#include "platform/terminal.h"

#include "platform/text.h"

namespace zeph::platform {

namespace {

constexpr int kBlueBit = 1;
constexpr int kGreenBit = 2;
constexpr int kRedBit = 4;
constexpr int kIntensityBit = 8;
constexpr int kNeutralAttribute = 7;

// Console colours count blue as the low bit; ANSI colour indexes count red as the low bit.
int ansiColorIndex(int consoleColor) {
  return ((consoleColor & kRedBit) ? 1 : 0) | ((consoleColor & kGreenBit) ? 2 : 0) |
         ((consoleColor & kBlueBit) ? 4 : 0);
}

}  // namespace

std::string colorSequence(std::int16_t attribute) {
  int colors = attribute & 0xFF;
  if (colors == kNeutralAttribute) return std::string(kResetSequence);
  int foreground = colors & 0x0F;
  int background = (colors >> 4) & 0x0F;
  int foregroundCode = ((foreground & kIntensityBit) ? 90 : 30) + ansiColorIndex(foreground);
  int backgroundCode =
      background == 0 ? 49 : ((background & kIntensityBit) ? 100 : 40) + ansiColorIndex(background);
  return "\x1b[" + std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode) + "m";
}

std::string titleSequence(std::string_view title) {
  // A control byte would end the sequence early and let the rest reach the screen.
  return "\x1b]2;" + terminalSafeText(title) + '\a';
}

}  // namespace zeph::platform
