// The reminder program: the signed-on user's reminders in a list sorted by
// date and time, with Add, Update and Delete on the menu bar, all saved back
// to the user's REM30.DAT when the user leaves with Esc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reminder {

constexpr std::string_view kUserNotVerified = "User Id did not verify";

// The program body. Takes no arguments (args is ignored); needs GEN30.DAT in
// the current directory and the user in QBXUSER and QBXUSERNO. Ends through
// the exit chain: 0 after Esc (the reminders saved) and after a user that
// does not verify (nothing drawn or written), 1 after a fatal error (logged
// in QBXERROR.ERR).
[[noreturn]] void RunReminder(const std::vector<std::string>& args);

}  // namespace reminder
