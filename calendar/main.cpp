// calendar: the five-year calendar viewer.
#include <string>
#include <vector>

#include "calendar/run_calendar.h"
#include "platform/terminal_session.h"

// Runs the calendar body in a terminal session, without the program name; an argc of 0 gives no
// arguments.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return platform::RunOnTerminal(argc, argv, [&args] { calendar::RunCalendar(args); });
}
