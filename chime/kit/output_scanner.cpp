/*
 * Tracks a terminal byte stream with a state machine that keeps its state between Scan calls, so a
 * sequence may be split across buffers at any point. Scan feeds Byte one byte at a time; Byte
 * collects parameters and intermediates and calls EscapeFinal or CsiFinal at a final byte. Those
 * two update the modes, and sequences they do not know pass without effect.
 */
#include "chime/kit/output_scanner.h"

namespace chime::kit::detail {

std::size_t OutputScanner::Scan(const std::uint8_t* data, std::size_t n) {
  std::size_t boundary = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Byte(data[i]);
    // For 'ab', ESC, '[', '3' the boundary stays at 2; if the next call brings '1m', that call
    // returns 2, all of its bytes.
    if (AtGround()) boundary = i + 1;
  }
  return boundary;
}

void OutputScanner::Byte(std::uint8_t b) {
  // CAN and SUB end any sequence; ESC starts a new one except inside a
  // string, where it may begin the string terminator.
  if (b == 0x18 || b == 0x1A) {
    state_ = State::kGround;
    utf8Left_ = 0;
    return;
  }
  switch (state_) {
    case State::kGround:
      if (utf8Left_ > 0) {
        if ((b & 0xC0) == 0x80) {
          --utf8Left_;
          return;
        }
        utf8Left_ = 0;  // a broken character; the terminal drops it as well
      }
      // The byte that broke a character gets here too, so an ESC after a cut-off character still
      // starts a sequence.
      if (b == 0x1B) {
        state_ = State::kEscape;
      } else if (b == 0x0E) {
        modes_.shifted = true;
      } else if (b == 0x0F) {
        modes_.shifted = false;
      } else if (b >= 0xC2 && b <= 0xDF) {
        utf8Left_ = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        utf8Left_ = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        utf8Left_ = 3;
      }
      return;
    case State::kEscape:
      if (b == 0x1B) return;
      if (b == '[') {
        state_ = State::kCsi;
        paramCount_ = 0;
        params_[0] = 0;
        privateMarker_ = 0;
        intermediate_ = 0;
      } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
        state_ = State::kString;
        stringIsOsc_ = b == ']';
      } else if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = b;
        state_ = State::kEscapeIntermediate;
      } else if (b >= 0x30 && b <= 0x7E) {
        // Clears what an earlier sequence left: after ESC ( B the stored '(' would make ESC 7 look
        // like a character set choice.
        intermediate_ = 0;
        EscapeFinal(b);
        state_ = State::kGround;
      } else if (b >= 0x20) {
        state_ = State::kGround;
      }
      return;
    case State::kEscapeIntermediate:
      if (b >= 0x20 && b <= 0x2F) return;
      if (b == 0x1B) {
        state_ = State::kEscape;
        return;
      }
      if (b >= 0x30 && b <= 0x7E) EscapeFinal(b);
      if (b >= 0x20) state_ = State::kGround;
      return;
    case State::kCsi:
      if (b == 0x1B) {
        state_ = State::kEscape;
      } else if (b >= '0' && b <= '9') {
        if (paramCount_ == 0) paramCount_ = 1;
        int& p = params_[paramCount_ - 1];
        // The cap keeps a long run of digits from overflowing int: 99999 can still grow to 999999,
        // then further digits are dropped.
        if (p < 100000) p = p * 10 + (b - '0');
      } else if (b == ';' || b == ':') {
        if (paramCount_ == 0) paramCount_ = 1;
        if (paramCount_ < kMaxParams) params_[paramCount_++] = 0;
      } else if (b >= 0x3C && b <= 0x3F) {
        privateMarker_ = b;
      } else if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = b;
      } else if (b >= 0x40 && b <= 0x7E) {
        CsiFinal(b);
        state_ = State::kGround;
      }
      return;
    case State::kString:
      if (b == 0x1B) {
        state_ = State::kStringEscape;
      } else if (b == 0x07 && stringIsOsc_) {
        state_ = State::kGround;
      }
      return;
    case State::kStringEscape:
      if (b == '\\') {
        state_ = State::kGround;
      } else if (b == '[') {
        // A '[' after ESC is taken as a new CSI sequence that cut the string off; replaying it
        // from the escape state resets the parameters and markers.
        state_ = State::kEscape;
        Byte(b);
      } else {
        state_ = b == 0x1B ? State::kStringEscape : State::kString;
      }
      return;
  }
}

void OutputScanner::EscapeFinal(std::uint8_t b) {
  if (intermediate_ == '(') {
    modes_.g0 = static_cast<char>(b);
  } else if (intermediate_ == ')') {
    modes_.g1 = static_cast<char>(b);
  } else if (intermediate_ == 0 && b == '7') {
    saved_ = modes_;
  } else if (intermediate_ == 0 && b == '8') {
    // Only these four come back; insert mode and the margins keep their current values.
    modes_.g0 = saved_.g0;
    modes_.g1 = saved_.g1;
    modes_.shifted = saved_.shifted;
    modes_.origin = saved_.origin;
  } else if (intermediate_ == 0 && b == 'c') {
    modes_ = DrawingModes{};
    saved_ = DrawingModes{};
  }
}

void OutputScanner::CsiFinal(std::uint8_t b) {
  // Without parameters the loop looks at a single 0, which Byte put in params_[0] at the '['.
  int count = paramCount_ == 0 ? 1 : paramCount_;
  if (intermediate_ == '!' && b == 'p') {  // soft reset
    modes_ = DrawingModes{};
    return;
  }
  if (intermediate_ != 0) return;
  if (b == 'h' || b == 'l') {
    bool on = b == 'h';
    for (int i = 0; i < count; ++i) {
      if (privateMarker_ == '?' && params_[i] == 6) modes_.origin = on;
      if (privateMarker_ == 0 && params_[i] == 4) modes_.insert = on;
    }
  } else if (b == 'r' && privateMarker_ == 0) {
    // ESC [ 5 ; 20 r gives 5 and 20; a bare ESC [ r gives 0 and 0, the screen's edges.
    modes_.top = paramCount_ >= 1 ? params_[0] : 0;
    modes_.bottom = paramCount_ >= 2 ? params_[1] : 0;
  }
}

}  // namespace chime::kit::detail
