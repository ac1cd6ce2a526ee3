// Who uses the suite. When GEN30.DAT says users sign on, the main menu asks
// for a user id and, hidden, a password: the name must be one CheckUser
// accepts and, when that user's record holds a password, the password must
// match it. Otherwise nobody signs on and the user is the one the
// environment names (QBXUSER, QBXUSERNO), or user 0.
#pragma once

#include <string>
#include <string_view>

namespace quillbox {

constexpr std::string_view kUserNotVerified = "User Id did not verify";
constexpr int kSignOnAttempts = 3;

struct SignedOnUser {
  std::string name;  // as QBXUSER gives it to the programs
  int number = 0;    // as QBXUSERNO gives it (0-255)
};

// True when name (exactly, upper and lower case distinct) and password
// verify against DataPath\USER31.DAT; user is then filled from the first
// active record of that name (its number). A user without a password
// verifies with any password text, the empty one included.
bool VerifySignOn(std::string_view name, std::string_view password, SignedOnUser& user);

// The user when nobody signs on: the first 15 characters of QBXUSER and the
// number QBXUSERNO gives, each when set; else no name and user 0.
SignedOnUser EnvironmentUser();

// The sign-on window over the main screen: asks the user id and the
// password until they verify (true, user filled) or kSignOnAttempts
// attempts have failed (false). Each failure shows kUserNotVerified.
bool SignOn(SignedOnUser& user);

}  // namespace quillbox
