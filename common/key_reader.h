// The only way the menu-driven programs read the keyboard: one byte per key
// press (key_codes.h), a running clock while they wait, help on F1.
#pragma once

#include <cstdint>

#include "common/key_codes.h"

namespace common {

// Reads one key press (waiting for it); with upperCase a-z become A-Z. An
// extended key is its scan code + 128, a scan code of 128 or more as it is.
KeyCode ReadKeyCode(bool upperCase);

// Waits for a key, running the clock when clockRow is not 0 (ShowClock's
// rows). F1 never comes back: with a help topic it shows that topic's help
// (ShowHelp) and the wait goes on, with topic 0 it is ignored.
KeyCode GetKey(bool upperCase, int clockRow, int helpTopic);

// The seconds value the clock showed last; kNoClockSecond before the first.
extern std::uint8_t LastClockSecond;
constexpr std::uint8_t kNoClockSecond = 0xFF;

// Columns and rows of the clock: hh:mm:ss from column 67 on row 2 when
// clockRow is 1, on row 4 for any other value.
constexpr int kClockColumn = 67;
constexpr int ClockScreenRow(int clockRow) {
  return clockRow == 1 ? 2 : 4;
}

// Draws the time of day in yellow on the background found under it, unless
// the seconds are those last shown and force is false. The window, cursor,
// cursor shape and CurrentAttr are left as they were.
void ShowClock(bool force, int clockRow);

// The error beep: 220 Hz for 200 ms.
void Beep();

}  // namespace common
