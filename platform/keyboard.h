// The BIOS keyboard: keys arrive as bytes, an extended key as 0 followed by
// its PC scan code (F1 is 0, 59; Up is 0, 72).
#pragma once

#include <cstdint>

namespace platform {

// True when a byte of a key press is waiting. It does not wait: on a
// terminal it looks at what has arrived and costs microseconds, so that a
// program may ask between units of work (Esc between records). It shows the
// screen only when the screen was last shown a while ago (ShowScreenIfDue).
bool KeyWaiting();

// Waits up to ms for a key press, showing the screen first, the processor
// idle meanwhile; true as soon as a byte of one is waiting. A loop that
// does nothing but wait for keys calls this, not KeyWaiting. (The memory
// console looks once and lets its virtual clock run on by its poll step.)
bool WaitForKey(unsigned ms);

// The next byte of a key press; waits for one.
std::uint8_t ReadRawKey();

// Shows the screen, then reads and drops the key presses waiting (typed
// ahead before what is shown could be seen, up to kTypeaheadLimit bytes),
// so that the next key read is one pressed from now on. It does not wait.
constexpr int kTypeaheadLimit = 256;
void DropTypeahead();

}  // namespace platform
