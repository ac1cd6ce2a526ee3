// The signed-on user's number: the main menu starts every program with it
// in QBXUSERNO. It names the user's directory (UserDirName) for the reminder
// file and the address books' notes editor.
#pragma once

#include <string_view>

namespace common {

constexpr const char* kUserNumberVariable = "QBXUSERNO";

// The user number a QBXUSERNO text gives: the low byte (0-255) of its value
// as a decimal number with an optional sign, so 300 gives 44; 0 for a text
// that is not a decimal number.
int UserNumberOf(std::string_view text);

// UserNumberOf the QBXUSERNO of the environment; 0 when it is not set.
int ReadUserNumber();

}  // namespace common
