// Writes fuzzed text through the terminal-safe stream in pieces and checks what reaches the
// target with a UTF-8 reader of its own: no C0 control but the line feed, no DEL, no C1 control
// (C2 80 to C2 9F) and no byte 80 to 9F outside a valid sequence comes out, however the writes
// are split and whichever way they are made (write, put, <<); every line feed comes out; nothing
// grows. Holding nothing back, after every piece that ends between two characters the target
// holds exactly what writing that much of the text at once gives; a piece that ends inside a
// character may change how that character is shown, never whether a control gets through.
//
// Input: a byte whose low four bits count the piece bytes that follow; each piece byte gives a
// piece's length (its low six bits, 0 included) and how it is written (its top two bits: write,
// put byte by byte, <<, write and flush). The rest of the input is the text; what the pieces
// leave of it is written at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_safe_stream.h"

namespace zeph {
namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The length of the well-formed UTF-8 sequence at `at` (the table of well-formed byte sequences
// of the Unicode standard), or 0 when the byte there begins none.
std::size_t wellFormedLength(std::string_view text, std::size_t at) {
  auto byteAt = [&](std::size_t index) {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
  };
  unsigned lead = byteAt(at);
  if (lead < 0x80) return 1;
  auto within = [](unsigned byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
  };
  unsigned second = byteAt(at + 1);
  unsigned third = byteAt(at + 2);
  unsigned fourth = byteAt(at + 3);
  bool tail2 = within(third, 0x80, 0xBF);
  bool tail3 = within(fourth, 0x80, 0xBF);
  if (within(lead, 0xC2, 0xDF)) return within(second, 0x80, 0xBF) ? 2 : 0;
  if (lead == 0xE0) return within(second, 0xA0, 0xBF) && tail2 ? 3 : 0;
  if (within(lead, 0xE1, 0xEC) || within(lead, 0xEE, 0xEF)) {
    return within(second, 0x80, 0xBF) && tail2 ? 3 : 0;
  }
  if (lead == 0xED) return within(second, 0x80, 0x9F) && tail2 ? 3 : 0;
  if (lead == 0xF0) return within(second, 0x90, 0xBF) && tail2 && tail3 ? 4 : 0;
  if (within(lead, 0xF1, 0xF3)) return within(second, 0x80, 0xBF) && tail2 && tail3 ? 4 : 0;
  if (lead == 0xF4) return within(second, 0x80, 0x8F) && tail2 && tail3 ? 4 : 0;
  return 0;
}

// Where each character of `text` begins (a byte outside any valid sequence is a character of its
// own), and its end.
std::vector<bool> characterStarts(std::string_view text) {
  std::vector<bool> starts(text.size() + 1, false);
  for (std::size_t at = 0; at < text.size();) {
    starts[at] = true;
    std::size_t length = wellFormedLength(text, at);
    at += length == 0 ? 1 : length;
  }
  starts[text.size()] = true;
  return starts;
}

void requireSafeForATerminal(std::string_view shown) {
  for (std::size_t at = 0; at < shown.size();) {
    auto byte = static_cast<unsigned char>(shown[at]);
    std::size_t length = wellFormedLength(shown, at);
    // Whole characters only: a stray byte is a C1 control to some terminals, of unknown width
    // to others.
    require(length != 0);
    require(byte >= 0x20 || byte == '\n');
    require(byte != 0x7F);
    bool c1 = byte == 0xC2 && static_cast<unsigned char>(shown[at + 1]) <= 0x9F;
    require(!c1);
    at += length;
  }
}

std::string shownAtOnce(std::string_view text) {
  std::ostringstream target;
  TerminalSafeStream safe(target);
  safe.write(text.data(), static_cast<std::streamsize>(text.size()));
  return target.str();
}

enum class WriteKind { write, put, insert, writeAndFlush };

struct Piece {
  std::size_t length;
  WriteKind kind;
};

void writePiece(TerminalSafeStream& safe, std::string_view piece, WriteKind kind) {
  switch (kind) {
    case WriteKind::write:
      safe.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      break;
    case WriteKind::put:
      for (char byte : piece) safe.put(byte);
      break;
    case WriteKind::insert:
      safe << piece;
      break;
    case WriteKind::writeAndFlush:
      safe.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      safe.flush();
      break;
  }
  require(safe.good());
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  if (size == 0) return 0;
  std::size_t pieceCount = std::min<std::size_t>(data[0] & 0x0F, size - 1);
  std::vector<Piece> pieces;
  for (std::size_t index = 1; index <= pieceCount; ++index) {
    pieces.push_back({std::size_t{data[index] & 0x3Fu}, static_cast<WriteKind>(data[index] >> 6)});
  }
  std::string_view text(reinterpret_cast<const char*>(data) + 1 + pieceCount,
                        size - 1 - pieceCount);
  std::vector<bool> starts = characterStarts(text);

  std::ostringstream target;
  TerminalSafeStream safe(target);
  // Since the last end of a piece that fell between two characters: where it fell, how much had
  // come out then, and whether a piece has ended inside a character since.
  std::size_t cleanAt = 0;
  std::size_t shownAtClean = 0;
  bool splitInside = false;
  std::size_t written = 0;
  for (std::size_t index = 0; index <= pieces.size(); ++index) {
    bool last = index == pieces.size();
    std::size_t length =
        last ? text.size() - written : std::min(pieces[index].length, text.size() - written);
    WriteKind kind = last ? WriteKind::write : pieces[index].kind;
    writePiece(safe, text.substr(written, length), kind);
    // Put byte by byte, the piece is split after every byte.
    for (std::size_t at = written + 1; kind == WriteKind::put && at < written + length; ++at) {
      splitInside = splitInside || !starts[at];
    }
    written += length;
    if (!starts[written]) {
      splitInside = true;
      continue;
    }
    std::string shown = target.str();
    if (!splitInside) {
      require(shown.substr(shownAtClean) == shownAtOnce(text.substr(cleanAt, written - cleanAt)));
    }
    cleanAt = written, shownAtClean = shown.size(), splitInside = false;
  }

  std::string shown = target.str();
  requireSafeForATerminal(shown);
  require(shown.size() <= text.size());
  require(std::count(shown.begin(), shown.end(), '\n') ==
          std::count(text.begin(), text.end(), '\n'));
  return 0;
}
