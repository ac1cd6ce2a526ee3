// quillbox: the suite's main menu.
#include <string>
#include <vector>

#include "platform/terminal_session.h"
#include "quillbox/run_quillbox.h"

// Hands the arguments after the program name, or none when argc is 0, to RunQuillbox within
// RunOnTerminal.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return platform::RunOnTerminal(argc, argv, [&args] { quillbox::RunQuillbox(args); });
}
