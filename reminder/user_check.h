// Who runs the program: the main menu signs the user on and starts the
// program with the user's name in QBXUSER and number in QBXUSERNO. The name
// must belong to a user of the installation's user file before anything
// personal is shown; the number names the user's directory under DataPath,
// where the reminder file lives.
#pragma once

#include <string>
#include <string_view>

namespace reminder {

constexpr const char* kUserNameVariable = "QBXUSER";
constexpr const char* kUserNumberVariable = "QBXUSERNO";

// True when the user may use the program: always when the settings say
// users do not sign on (UserCheck false), whatever name is. Otherwise name
// must be non-empty and some record of DataPath\USER31.DAT (read shared)
// with status 0 must hold exactly name (upper and lower case distinct) once
// unscrambled with its key text. A user file that cannot be opened verifies
// nobody; a read error inside it ends the program.
bool CheckUser(std::string_view name);

// The first 15 characters of QBXUSER; "" when it is not set.
std::string SignedOnName();

// The user number a QBXUSERNO text gives: the low byte (0-255) of its value
// as a decimal number with an optional sign, so 300 gives 44; 0 for a text
// that is not a decimal number (and for an unset variable).
int UserNumberOf(std::string_view text);
// UserNumberOf the QBXUSERNO of the environment.
int SignedOnNumber();

// The user's directory: DataPath + "\" + USERnnn for number (its low byte).
std::string UserDir(int number);

}  // namespace reminder
