// The calendar program: makes sure the calendar file of the current year
// exists, shows it in a window to scroll and print, and leaves the screen
// as it found it.
#pragma once

#include <string>
#include <vector>

namespace calendar {

// The program body. args are the command-line arguments after the program
// name; only the first is looked at: "/M" in any case selects the
// monochrome colours. Ends the program through the exit chain: 0 after
// Esc, 1 after a fatal error (logged in QBXERROR.ERR).
[[noreturn]] void RunCalendar(const std::vector<std::string>& args);

}  // namespace calendar
