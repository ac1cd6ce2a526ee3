// The suite's main menu: signs the user on (when GEN30.DAT says users do),
// shows the user's due reminders and starts the suite's programs from a
// menu until the user signs off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

// Row 22 of the menu screen: whether CHIMEBOX runs for this user, found the
// way the alarm programs find it.
constexpr std::string_view kChimeboxResident = "CHIMEBOX is resident: alarms will pop up";
constexpr std::string_view kChimeboxAbsent = "CHIMEBOX is not resident: alarms will not pop up";

// The program body; takes no arguments (args is ignored) and needs GEN30.DAT
// in the current directory. Ends through the exit chain: 0 when the user
// signs off, 1 after three sign-on attempts that do not verify (nothing is
// logged: that is no fault) and after a fatal error (logged).
[[noreturn]] void RunQuillbox(const std::vector<std::string>& args);

}  // namespace quillbox
