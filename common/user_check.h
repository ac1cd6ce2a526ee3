// Who runs a program: the main menu signs the user on and starts the
// program with the user's name in QBXUSER and number in QBXUSERNO. The name
// must belong to a user of the installation's user file before anything
// personal is shown; the number names the user's directory under DataPath,
// where the reminder file lives.
#pragma once

#include <string>
#include <string_view>

namespace common {

constexpr const char* kUserNameVariable = "QBXUSER";

// True when the user may use the program: always when the settings say
// users do not sign on (UserCheck false), whatever name is. Otherwise name
// must be non-empty and some record of DataPath\USER31.DAT (read shared)
// with status 0 must hold exactly name (upper and lower case distinct) once
// unscrambled with its key text. A user file that cannot be opened verifies
// nobody; a read error inside it ends the program.
bool CheckUser(std::string_view name);

// The first 15 characters of QBXUSER; "" when it is not set.
std::string SignedOnName();

// The user's directory: DataPath + "\" + USERnnn for number (its low byte),
// the number as ReadUserNumber gives it.
std::string UserDir(int number);

}  // namespace common
