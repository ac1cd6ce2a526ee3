// Keys of the resident copy, taken from the real terminal: a key read here
// never reaches the hosted program.
#pragma once

#include <string>

namespace chime::kit {

// Waits until a key is waiting, or until the terminal changes size
// (ScreenResized then tells).
void WaitForKey();
// Takes the next key; all bytes of one key press (an escape sequence of
// a function key) count as one.
std::string ReadKey();

}  // namespace chime::kit
