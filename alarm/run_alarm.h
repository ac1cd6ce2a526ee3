// The alarm program: one screen on which the user sets an alarm that
// The namespace is setalarm: "alarm" would clash with the C library's alarm(),
// which every test (and anything including <unistd.h>) sees.
// CHIMEBOX pops up when it comes due.
#pragma once

#include <string>
#include <vector>

namespace setalarm {

constexpr const char* kErrorSettingAlarm = "Error setting Alarm call";

// The program body; args are the arguments after the program name (only
// the first is looked at: "/M" in any case selects the monochrome colours).
// Ends the program through the exit chain with 0, also after Esc or when
// CHIMEBOX is not resident.
[[noreturn]] void RunAlarm(const std::vector<std::string>& args);

}  // namespace setalarm
