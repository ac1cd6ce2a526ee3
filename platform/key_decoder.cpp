#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace platform {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 16;

// Modifier bits as xterm counts them in its parameter (value - 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// The keys that have scan codes, and their scan codes plain, with Shift,
// Ctrl and Alt; 0 where function 00h delivered nothing.
enum Key {
  kF1 = 0,
  kF10 = 9,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kNone
};

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

ScanCodes ScanCodesOf(int key) {
  if (key >= kF1 && key <= kF10) {
    auto n = static_cast<std::uint8_t>(key - kF1);
    return {static_cast<std::uint8_t>(59 + n), static_cast<std::uint8_t>(84 + n),
            static_cast<std::uint8_t>(94 + n), static_cast<std::uint8_t>(104 + n)};
  }
  // Shift leaves the grey keys as they are.
  switch (key) {
    case kHome:
      return {71, 71, 119, 0};
    case kUp:
      return {72, 72, 0, 0};
    case kPgUp:
      return {73, 73, 132, 0};
    case kLeft:
      return {75, 75, 115, 0};
    case kRight:
      return {77, 77, 116, 0};
    case kEnd:
      return {79, 79, 117, 0};
    case kDown:
      return {80, 80, 0, 0};
    case kPgDn:
      return {81, 81, 118, 0};
    case kIns:
      return {82, 82, 0, 0};
    case kDel:
      return {83, 83, 0, 0};
  }
  return {0, 0, 0, 0};
}

void Extended(std::uint8_t scanCode, KeyDecoder::Keys& keys) {
  if (scanCode == 0) return;
  keys.push_back(0);
  keys.push_back(scanCode);
}

void EmitKey(int key, int modifiers, KeyDecoder::Keys& keys) {
  if (key == kNone) return;
  ScanCodes s = ScanCodesOf(key);
  if (modifiers & (kAlt | kMeta)) {
    Extended(s.alt, keys);
  } else if (modifiers & kCtrl) {
    Extended(s.ctrl, keys);
  } else if (modifiers & kShift) {
    Extended(s.shift, keys);
  } else {
    Extended(s.plain, keys);
  }
}

// Scan code of Alt with an ordinary key; 0 when the BIOS had none.
std::uint8_t AltScanCode(std::uint8_t c) {
  static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

// The key of a "CSI n ~" sequence (xterm, tmux, rxvt, the Linux console).
// 25-34 are Shift-F3 to Shift-F10 on rxvt and the console; 23 and 24 are F11
// and F12 everywhere (and Shift-F1, Shift-F2 there), keys the BIOS function
// did not deliver.
void TildeKey(int n, int modifiers, KeyDecoder::Keys& keys) {
  switch (n) {
    case 1:
    case 7:
      return EmitKey(kHome, modifiers, keys);
    case 2:
      return EmitKey(kIns, modifiers, keys);
    case 3:
      return EmitKey(kDel, modifiers, keys);
    case 4:
    case 8:
      return EmitKey(kEnd, modifiers, keys);
    case 5:
      return EmitKey(kPgUp, modifiers, keys);
    case 6:
      return EmitKey(kPgDn, modifiers, keys);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return EmitKey(kF1 + n - 11, modifiers, keys);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return EmitKey(kF1 + 5 + n - 17, modifiers, keys);
    case 25:
    case 26:
      return EmitKey(kF1 + 2 + n - 25, modifiers | kShift, keys);
    case 28:
    case 29:
      return EmitKey(kF1 + 4 + n - 28, modifiers | kShift, keys);
    case 31:
    case 32:
    case 33:
    case 34:
      return EmitKey(kF1 + 6 + n - 31, modifiers | kShift, keys);
  }
}

// The key a final byte names in the xterm forms, CSI or SS3 alike.
int FinalKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + (final - 'P');
  }
  return kNone;
}

// rxvt's lower-case arrows: Shift with CSI, Ctrl with SS3.
int RxvtArrow(char final) {
  switch (final) {
    case 'a':
      return kUp;
    case 'b':
      return kDown;
    case 'c':
      return kRight;
    case 'd':
      return kLeft;
  }
  return kNone;
}

// The character an application-mode keypad key stands for (SS3 forms).
std::uint8_t KeypadChar(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return 13;
    case 'X':
      return '=';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
  }
  return 0;
}

}  // namespace

void KeyDecoder::AddSequence(std::string_view sequence, std::uint8_t scanCode) {
  if (sequence.size() < 3 || sequence[0] != '\x1b' || (sequence[1] != '[' && sequence[1] != 'O')) {
    return;
  }
  registered_[std::string(sequence)] = scanCode;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  escEsc_ = false;
  seq_.clear();
  overlong_ = false;
  utf8Left_ = 0;
}

void KeyDecoder::Drop() {
  Reset();
}

void KeyDecoder::Feed(std::uint8_t byte, Keys& keys) {
  switch (state_) {
    case State::kGround:
      return Ground(byte, keys);
    case State::kEscape:
      return Escape(byte, keys);
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFn:
      return Sequence(byte, keys);
    case State::kUtf8:
    case State::kSkipUtf8:
      return Utf8(byte, keys);
  }
}

// Pre: nothing is held; byte begins a key.
void KeyDecoder::Ground(std::uint8_t byte, Keys& keys) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    escEsc_ = false;
    return;
  }
  if (byte == 0) {
    // Ctrl-@ (Ctrl-Space on terminals): the BIOS gave it a scan code.
    Extended(3, keys);
  } else if (byte == '\r' || byte == '\n') {
    keys.push_back(13);
  } else if (byte == 0x7F || byte == 0x08) {
    keys.push_back(8);
  } else if (byte < 0x80) {
    keys.push_back(byte);
  } else if (int n = Utf8Length(byte); n >= 2) {
    state_ = State::kUtf8;
    codePoint_ = byte & (0x7F >> n);
    utf8Left_ = n - 1;
  }
  // Any other byte of 80h or above cannot begin a character: dropped.
}

// Pre: ESC has been read (and before it another ESC when escEsc_ is set).
void KeyDecoder::Escape(std::uint8_t byte, Keys& keys) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    seq_.clear();
    overlong_ = false;
    return;
  }
  if (byte == kEsc) {
    // ESC ESC may still be Alt on a sequence; a third ESC settles the first.
    if (escEsc_) keys.push_back(27);
    escEsc_ = true;
    return;
  }
  if (escEsc_) {
    // ESC ESC and not a sequence: the first was Esc, the second begins anew.
    keys.push_back(27);
    escEsc_ = false;
    return Escape(byte, keys);
  }
  state_ = State::kGround;
  if (byte < 0x20 || byte == 0x7F) {
    // A control key straight after Esc (typed ahead, or sent in one write
    // as tmux does): the BIOS had no Alt form for it, so it is Esc and then
    // that key.
    keys.push_back(27);
    return Ground(byte, keys);
  }
  if (byte < 0x80) {
    Extended(AltScanCode(byte), keys);
  } else if (int n = Utf8Length(byte); n >= 2) {
    // Alt with a character outside ASCII: no such key; its bytes are skipped.
    state_ = State::kSkipUtf8;
    utf8Left_ = n - 1;
  }
}

// Pre: ESC [ or ESC O has been read, then the bytes in seq_ (parameters and
// intermediates); or, in kLinuxFn, ESC [ [.
void KeyDecoder::Sequence(std::uint8_t byte, Keys& keys) {
  if (byte < 0x20 || byte > 0x7E) {
    // Not part of any sequence: what was held is dropped and the byte read
    // afresh (an ESC here begins the next key).
    Drop();
    return Ground(byte, keys);
  }
  if (state_ == State::kLinuxFn) {
    int modifiers = escEsc_ ? kAlt : 0;
    Drop();
    if (byte >= 'A' && byte <= 'E') EmitKey(kF1 + (byte - 'A'), modifiers, keys);
    return;
  }
  if (state_ == State::kCsi && byte == '[' && seq_.empty()) {
    state_ = State::kLinuxFn;
    return;
  }
  bool digitsOnly = !seq_.empty() && seq_.find_first_not_of("0123456789;") == std::string::npos;
  bool isFinal = byte >= 0x40 || (byte == '$' && state_ == State::kCsi && digitsOnly);
  if (!isFinal) {
    if (seq_.size() >= kLongestSequence) {
      overlong_ = true;
    } else {
      seq_ += static_cast<char>(byte);
    }
    return;
  }
  char intro = state_ == State::kCsi ? '[' : 'O';
  Finish(intro, static_cast<char>(byte), keys);
}

// Pre: a whole sequence has been read: ESC, intro ('[' or 'O'), the bytes in
// seq_, and final.
void KeyDecoder::Finish(char intro, char final, Keys& keys) {
  std::string params = seq_;
  bool overlong = overlong_;
  int prefixAlt = escEsc_ ? kAlt : 0;
  Drop();
  if (overlong) return;

  std::string whole = std::string("\x1b") + intro + params + final;
  if (auto it = registered_.find(whole); it != registered_.end()) return Extended(it->second, keys);

  // Private forms (mouse reports, replies to queries) and sub-parameters
  // are nothing a key sends here.
  if (params.find_first_not_of("0123456789;") != std::string::npos) return;
  int n = 1;
  int modifierParam = 1;
  if (!params.empty()) {
    std::size_t semi = params.find(';');
    if (semi != 0) n = std::atoi(params.c_str());
    if (semi != std::string::npos) {
      modifierParam = std::atoi(params.c_str() + semi + 1);
    } else if (intro == 'O') {
      modifierParam = n;  // the older "ESC O 5 P": the one parameter is the modifier
    }
    if (modifierParam < 1) modifierParam = 1;
  }
  int modifiers = ((modifierParam - 1) & 0xF) | prefixAlt;

  if (intro == '[') {
    switch (final) {
      case '~':
        return TildeKey(n, modifiers, keys);
      case '$':
        return TildeKey(n, modifiers | kShift, keys);
      case '^':
        return TildeKey(n, modifiers | kCtrl, keys);
      case '@':
        return TildeKey(n, modifiers | kCtrl | kShift, keys);
      case 'Z':
        return Extended(15, keys);  // Shift-Tab
    }
    if (int k = RxvtArrow(final); k != kNone) return EmitKey(k, modifiers | kShift, keys);
  } else {
    if (int k = RxvtArrow(final); k != kNone) return EmitKey(k, modifiers | kCtrl, keys);
    if (std::uint8_t c = KeypadChar(final); c != 0 && params.empty()) {
      keys.push_back(c);
      return;
    }
  }
  EmitKey(FinalKey(final), modifiers, keys);
}

// Pre: the lead byte of a character and some of its continuation bytes have
// been read (codePoint_ so far, utf8Left_ still to come).
void KeyDecoder::Utf8(std::uint8_t byte, Keys& keys) {
  if ((byte & 0xC0) != 0x80) {
    Drop();
    return Ground(byte, keys);
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  bool keep = state_ == State::kUtf8;
  state_ = State::kGround;
  std::uint8_t b;
  // Bytes below 128 are ASCII or control codes: a typed symbol that looks
  // like a control code's glyph (a heart, an arrow) must not act as one.
  if (keep && UnicodeToCp437(codePoint_, b) && b >= 0x80) keys.push_back(b);
}

void KeyDecoder::Timeout(Keys& keys) {
  switch (state_) {
    case State::kEscape:
      keys.push_back(27);
      if (escEsc_) keys.push_back(27);
      break;
    case State::kSs3:
      // ESC O and nothing more: Alt with the O key.
      if (seq_.empty() && !escEsc_) Extended(AltScanCode('O'), keys);
      break;
    default:
      break;
  }
  Drop();
}

}  // namespace platform
