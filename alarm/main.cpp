// alarm: sets one alarm in CHIMEBOX's table.
#include <string>
#include <vector>

#include "alarm/run_alarm.h"
#include "platform/terminal_session.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return platform::RunOnTerminal(argc, argv, [&args] { setalarm::RunAlarm(args); });
}
