#include "alarm/run_alarm.h"

#include <cstdio>
#include <string_view>

#include "alarm/alarm_help.h"
#include "alarm/set_alarm_screen.h"
#include "alarm/write_alarm.h"
#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"

namespace setalarm {

namespace {

// The main menu leaves this on the message line while it starts a program.
constexpr std::string_view kLoading = "Loading ...";

bool MenuLeftLoading() {
  for (int x = 1; x <= static_cast<int>(kLoading.size()); ++x) {
    if (common::ReadCell(x, common::kMessageRow).ch != static_cast<std::uint8_t>(kLoading[x - 1])) {
      return false;
    }
  }
  return true;
}

std::string TodayWithDashes() {
  platform::LocalTime t = platform::Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", t.day, t.month, t.year % 100);
  return text;
}

}  // namespace

void RunAlarm(const std::vector<std::string>& args) {
  common::InstallFatalExitHandler();
  common::ProgramName = "SetAlarm";
  bool colour = false;
  common::DetectVideo(colour);
  if (MenuLeftLoading()) common::ShowMessage("", false);
  if (!args.empty() && common::UpperStr(args.front()) == "/M") colour = false;
  common::ColourMode = colour;
  common::SetHelpProvider(GetAlarmHelpText);

  AlarmInput input;
  if (SetAlarmScreen(BuiltInColours(colour), colour, input)) {
    if (input.date.empty()) input.date = TodayWithDashes();
    bool stored = false;
    WriteAlarm(input.date, input.time, input.message, stored);
    if (!stored) common::ShowError(kErrorSettingAlarm, true);
  }
  platform::Halt(0);
}

}  // namespace setalarm
