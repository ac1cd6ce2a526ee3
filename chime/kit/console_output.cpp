/*
 * Formats into a fixed buffer and writes it straight to standard output, repeating until all is
 * out or a write fails.
 */
#include "chime/kit/console_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace chime::kit {

int ConsolePrint(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return 0;
  // vsnprintf returns the full length, but only 511 characters fit before the NUL.
  if (n >= static_cast<int>(sizeof text)) n = sizeof text - 1;
  int done = 0;
  while (done < n) {
    ssize_t w = write(STDOUT_FILENO, text + done, static_cast<size_t>(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<int>(w);
  }
  return done;
}

}  // namespace chime::kit
