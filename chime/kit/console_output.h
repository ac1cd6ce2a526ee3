// The kit's console output: formatted text written to the terminal at the
// cursor, at once (nothing is held back in a buffer).
#pragma once

namespace chime::kit {

// printf-style; returns the number of bytes written.
int ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace chime::kit
