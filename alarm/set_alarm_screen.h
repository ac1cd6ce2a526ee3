// The Set Alarm screen: a window with today's date and the clock, and the
// three fields Time, Date and Message edited in a loop until the input is
// valid or Esc is pressed.
#pragma once

#include <string>

#include "alarm/alarm_colours.h"

namespace setalarm {

struct AlarmInput {
  std::string time;     // "hh:mm" once valid
  std::string date;     // "" or "dd/mm/yy" once valid
  std::string message;  // "No message" when left empty
};

// Draws the screen (shadow when colour) and runs the edit loop. True when
// the input was validated, false after Esc.
bool SetAlarmScreen(const AlarmColours& colours, bool colour, AlarmInput& input);

}  // namespace setalarm
