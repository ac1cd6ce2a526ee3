/*
 * Runs the alarm program from start to exit: it sets up colours and help, lets SetAlarmScreen fill
 * an AlarmInput, and passes that to WriteAlarm unless the user left with Esc.
 */
#include "alarm/run_alarm.h"

#include <cstdio>
#include <string_view>

#include "alarm/alarm_help.h"
#include "alarm/set_alarm_screen.h"
#include "alarm/write_alarm.h"
#include "common/colour_scheme.h"
#include "common/message_line.h"
#include "common/program_start.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"

namespace setalarm {

namespace {

std::string TodayWithDashes() {
  platform::LocalTime t = platform::Now();
  char text[16];
  (void)std::snprintf(text, sizeof text, "%02d-%02d-%02d", t.day, t.month, t.year % 100);
  return text;
}

}  // namespace

void RunAlarm(const std::vector<std::string>& args) {
  const bool colour = common::StartSmallProgram("SetAlarm", args);
  common::ColourMode = colour;
  // Registered before the screen opens, so that help is there while fields are edited.
  common::SetHelpProvider(GetAlarmHelpText);

  AlarmInput input;
  if (SetAlarmScreen(BuiltInColours(colour), colour, input)) {
    // An empty date means today.
    if (input.date.empty()) input.date = TodayWithDashes();
    // Starts false, so the error shows unless WriteAlarm reports success.
    bool stored = false;
    WriteAlarm(input.date, input.time, input.message, stored);
    if (!stored) common::ShowError(kErrorSettingAlarm, true);
  }
  platform::Halt(0);
}

}  // namespace setalarm
