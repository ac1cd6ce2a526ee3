#include "platform/terminal_session.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/exit_chain.h"
#include "platform/signal_handling.h"
#include "platform/terminal_console.h"

namespace platform {

int RunOnTerminal(const char* programName, const std::function<void()>& body) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    (void)std::fprintf(stderr, "%s: needs a terminal (standard input and output must be a tty)\n",
                       programName);
    return 1;
  }
  // Before the console: the terminal library then leaves the signals to us.
  InstallSignalHandling();
  std::string error;
  // Lives until the process ends; the exit chain's terminator releases it.
  static std::unique_ptr<TerminalConsole> console;
  console = TerminalConsole::Open(error);
  if (!console) {
    (void)std::fprintf(stderr, "%s: cannot use the terminal: %s\n", programName, error.c_str());
    return 1;
  }
  InstallConsole(console.get());
  body();
  Halt(0);
}

int RunOnTerminal(int argc, char** argv, const std::function<void()>& body) {
  std::string name = argc > 0 && argv[0] ? argv[0] : "program";
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return RunOnTerminal(name.c_str(), body);
}

}  // namespace platform
