// The suite's user file USER31.DAT in DataPath: one record of 533 bytes per
// user who may sign on, the user name stored scrambled. And the user's own
// directory USERnnn under DataPath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace common {

constexpr std::string_view kUserFileName = "USER31.DAT";

// Status of a user who may sign on; any other value never matches.
constexpr std::uint8_t kUserActive = 0;

//   offset size
//      0     1  Status: kUserActive, or a user who may not sign on
//      1    16  UserName: up to 15 characters, scrambled (ScrambleText)
//               with KeyText; an empty KeyText means DefaultKeyWord
//     17    16  KeyText: the key the name was scrambled with
//     33     2  UserNumber: the number the user signs on with (0-255)
//     35   128  PasswordHash: the main menu's yescrypt hash of the user's
//               password (crypt form, up to 127 characters); empty for a
//               user without a password
//    163   370  the rest, unused
#pragma pack(push, 1)
struct UserRecord {
  std::uint8_t Status = kUserActive;
  platform::PString<15> UserName;
  platform::PString<15> KeyText;
  platform::LeU16 UserNumber;
  platform::PString<127> PasswordHash;
  std::uint8_t Rest[370] = {};
};
#pragma pack(pop)
static_assert(sizeof(UserRecord) == 533);
static_assert(offsetof(UserRecord, UserName) == 1 && offsetof(UserRecord, KeyText) == 17 &&
              offsetof(UserRecord, UserNumber) == 33 && offsetof(UserRecord, PasswordHash) == 35 &&
              offsetof(UserRecord, Rest) == 163);

// A user's longest name, and the user numbers there are.
constexpr std::size_t kUserNameLength = 15;
constexpr int kMaxUserNumber = 255;

// DataPath + "\" + USER31.DAT.
std::string UserFilePath(std::string_view dataPath);

// "USER" and the low byte of number as three digits: 7 gives USER007, 300
// gives USER044.
std::string UserDirName(int number);
// DataPath + "\" + UserDirName(number).
std::string UserDirPath(std::string_view dataPath, int number);

// A record for an active user: name (its first 15 characters) scrambled
// with keyText (empty: the default key word), and the user's number.
UserRecord MakeUserRecord(std::string_view name, std::string_view keyText, int number);

// The record's user name, unscrambled with its key text.
std::string DecodedUserName(const UserRecord& record);

// True when the record is active and its name is exactly name (upper and
// lower case distinct).
bool UserMatches(const UserRecord& record, std::string_view name);

// Reads every record of the user file `fileName` (a DOS name), opened
// read-only and shared. Returns the DOS code of the open (0 when it opened,
// records then holds the file's records); read errors end the program.
int ReadUserFile(std::string_view fileName, std::vector<UserRecord>& records);

// Adds record at the end of the user file, creating the file when it does
// not exist; the file is written whole (TryWriteWholeFile), so a failure
// leaves it as it was. Returns 0, the DOS code of the failure, or 101 for a
// full disk.
int AppendUserRecord(std::string_view fileName, const UserRecord& record);

}  // namespace common
