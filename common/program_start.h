// The start of the small programs that carry their own colours (alarm and
// calendar). The main menu leaves "Loading ..." on the message line while
// it starts a program; the program clears it once it runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::string_view kMenuLoading = "Loading ...";

// True when the message line begins with "Loading ...".
bool MenuLeftLoading();

// Installs the fatal exit handler, names the program in the error log,
// detects the video, clears the "Loading ..." the menu left, and tells
// whether to draw in colour: on a colour adapter unless the first argument
// is "/M" (in any case).
bool StartSmallProgram(std::string_view programName, const std::vector<std::string>& args);

}  // namespace common
