// The BIOS keyboard: keys arrive as bytes, an extended key as 0 followed by
// its PC scan code (F1 is 0, 59; Up is 0, 72).
#pragma once

#include <cstdint>

namespace platform {

// True when a byte of a key press is waiting. Shows the screen first. On a
// terminal it may wait a few hundredths of a second for input before it
// answers false, so that a program polling it does not spin.
bool KeyWaiting();

// The next byte of a key press; waits for one.
std::uint8_t ReadRawKey();

}  // namespace platform
