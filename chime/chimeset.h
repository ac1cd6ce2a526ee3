// chimeset: one alarm into CHIMEBOX's table from the command line,
// "dd?mm?yy?hh?mm message" with the numbers at fixed positions.
#pragma once

#include <string>

#include "chime/alarm_table.h"

namespace chime {

// The alarm a command line (UTF-8) gives: its seconds (by the kit's
// conversion, a two-digit year by the suite's century rule: 00-79 are
// 2000-2079, 80-99 are 1980-1999) and its message (code page 437, at most
// 60 characters).
struct ChimesetAlarm {
  long seconds;
  std::string message;
};
ChimesetAlarm ParseChimeset(const std::string& commandLine);

// Prints the seconds, stores the alarm when CHIMEBOX is resident and a slot
// is free ("Setting alarm #n"); returns the exit code, 0.
int RunChimeset(const std::string& commandLine);

}  // namespace chime
