// One-byte key codes as ReadKeyCode delivers them: an ordinary key is its
// character code, an extended key its scan code + 128 (scan codes of 128 or
// more unchanged).
#pragma once

#include <cstdint>

namespace common {

using KeyCode = std::uint8_t;

constexpr KeyCode kKeyCtrlA = 1;
constexpr KeyCode kKeyCtrlD = 4;
constexpr KeyCode kKeyCtrlF = 6;
constexpr KeyCode kKeyCtrlG = 7;
constexpr KeyCode kKeyBackspace = 8;
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyCtrlS = 19;
constexpr KeyCode kKeyCtrlY = 25;
constexpr KeyCode kKeyEsc = 27;
constexpr KeyCode kKeySpace = 32;

constexpr KeyCode kKeyF1 = 187;  // reserved for help
constexpr KeyCode kKeyF2 = 188;
constexpr KeyCode kKeyF3 = 189;
constexpr KeyCode kKeyF4 = 190;
constexpr KeyCode kKeyF5 = 191;
constexpr KeyCode kKeyF6 = 192;
constexpr KeyCode kKeyF7 = 193;
constexpr KeyCode kKeyF8 = 194;
constexpr KeyCode kKeyF9 = 195;
constexpr KeyCode kKeyF10 = 196;
constexpr KeyCode kKeyHome = 199;
constexpr KeyCode kKeyUp = 200;
constexpr KeyCode kKeyPgUp = 201;
constexpr KeyCode kKeyLeft = 203;
constexpr KeyCode kKeyRight = 205;
constexpr KeyCode kKeyEnd = 207;
constexpr KeyCode kKeyDown = 208;
constexpr KeyCode kKeyPgDn = 209;
constexpr KeyCode kKeyIns = 210;
constexpr KeyCode kKeyDel = 211;

// Function key n (1-10) plain, with Shift, Ctrl or Alt.
constexpr KeyCode KeyF(int n) {
  return static_cast<KeyCode>(kKeyF1 - 1 + n);
}
constexpr KeyCode KeyShiftF(int n) {
  return static_cast<KeyCode>(211 + n);
}
constexpr KeyCode KeyCtrlF(int n) {
  return static_cast<KeyCode>(221 + n);
}
constexpr KeyCode KeyAltF(int n) {
  return static_cast<KeyCode>(231 + n);
}

static_assert(KeyF(10) == kKeyF10 && KeyShiftF(10) == 221 && KeyCtrlF(10) == 231 &&
              KeyAltF(10) == 241);

}  // namespace common
