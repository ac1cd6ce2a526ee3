// A line typed at the terminal without its echo (a password), and whether
// standard input or output is a terminal at all, for the command-line tools
// that have no screen of their own.
#pragma once

namespace platform {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();

// While it lives, what is typed at the terminal on standard input is not
// shown; the terminal's settings come back at its end. Nothing happens
// when standard input is no terminal.
class EchoOff {
 public:
  EchoOff();
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool restore_ = false;
  unsigned char saved_[128];  // the terminal's settings (a termios)
};

}  // namespace platform
