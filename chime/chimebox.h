// CHIMEBOX, the resident alarm clock: installed once, its resident copy
// owns the alarm table, answers TableQuery, looks at the table every few
// seconds and pops due alarms up over whatever runs; "-R" removes it.
#pragma once

#include <string>

namespace chime {

constexpr const char* kRemovedText = "CHIMEBOX has been removed from memory.\n";
constexpr const char* kNotLoadedText = "Error - CHIMEBOX not loaded - can not remove\n";
constexpr const char* kAlreadyPresentText = "Error - CHIMEBOX already present.\n";
constexpr const char* kHowToUnloadText = "Enter CHIMEBOX -R to unload.\n";
constexpr const char* kInstalledText = "CHIMEBOX now installed.  Use -R to remove\n";
constexpr const char* kNoTerminalText = "Error - CHIMEBOX needs a terminal to stay resident.\n";
constexpr const char* kNoMemoryText = "Error - CHIMEBOX can not stay resident.\n";

// Runs CHIMEBOX with its command line (the arguments joined by blanks);
// returns the exit code. Installing returns only when the hosted session
// has ended.
int RunChimebox(std::string commandLine);

}  // namespace chime
