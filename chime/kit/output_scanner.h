// Follows the byte stream a hosted program writes to the terminal far
// enough to know two things: where the terminal's parser is back in its
// ground state (so that the host can put its own sequences in between
// without splitting one of the program's), and the modes that change how
// the host's own drawing would land: character sets, shift state, origin
// mode, insert mode and the scrolling margins. The screen's content itself
// is the emulator's business.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chime::kit::detail {

struct DrawingModes {
  char g0 = 'B';  // designated character sets ('B' ASCII, '0' line drawing)
  char g1 = 'B';
  bool shifted = false;  // SO: G1 in use
  bool origin = false;   // DECOM
  bool insert = false;   // IRM
  int top = 0;           // scrolling margins, 1-based; 0 for the screen's edge
  int bottom = 0;
};

class OutputScanner {
 public:
  // Follows n more bytes; returns how many of them lead up to the last
  // ground-state point in them (0 when the stream is inside a sequence or a
  // character all through).
  std::size_t Scan(const std::uint8_t* data, std::size_t n);
  bool AtGround() const { return state_ == State::kGround && utf8Left_ == 0; }
  const DrawingModes& Modes() const { return modes_; }

 private:
  enum class State { kGround, kEscape, kEscapeIntermediate, kCsi, kString, kStringEscape };
  void Byte(std::uint8_t b);
  void EscapeFinal(std::uint8_t b);
  void CsiFinal(std::uint8_t b);

  State state_ = State::kGround;
  int utf8Left_ = 0;
  bool stringIsOsc_ = false;
  std::uint8_t intermediate_ = 0;
  std::uint8_t privateMarker_ = 0;
  static constexpr int kMaxParams = 16;
  int params_[kMaxParams] = {};
  int paramCount_ = 0;
  DrawingModes modes_;
  DrawingModes saved_;  // DECSC
};

}  // namespace chime::kit::detail
