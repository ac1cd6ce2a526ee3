/*
 * Asks isatty about standard input and output, and clears the ECHO flag for as long as an EchoOff
 * object lives.
 */
#include "platform/terminal_echo.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace platform {

static_assert(sizeof(termios) <= 128, "EchoOff keeps a termios in its buffer");

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

EchoOff::EchoOff() {
  termios old{};
  if (::tcgetattr(STDIN_FILENO, &old) != 0) return;
  std::memcpy(saved_, &old, sizeof old);
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // TCSAFLUSH also drops input not yet read. After a failure restore_ stays false, so the
  // destructor leaves the terminal alone.
  restore_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

EchoOff::~EchoOff() {
  if (!restore_) return;
  termios old{};
  std::memcpy(&old, saved_, sizeof old);
  (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
}

}  // namespace platform
