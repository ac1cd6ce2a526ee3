// reminder: the signed-on user's reminders.
#include <string>
#include <vector>

#include "platform/terminal_session.h"
#include "reminder/run_reminder.h"

int main(int argc, char** argv) {
  // Leaves out the program name; with argc 0 the range is empty instead of running backwards.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return platform::RunOnTerminal(argc, argv, [&args] { reminder::RunReminder(args); });
}
