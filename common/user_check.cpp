/*
 * Scans the user file from its first record until one matches, and takes the user's name from the
 * environment and the directory from DataPath.
 */
#include "common/user_check.h"

#include <cstdlib>

#include "common/checked_file.h"
#include "common/settings.h"
#include "common/user_file.h"
#include "platform/dos_file.h"

namespace common {

bool CheckUser(std::string_view name) {
  // A single-user installation has nobody to check.
  if (!UserCheck) return true;
  // Tested ahead of the file: SignedOnName gives "" for an unset variable, which a record with an
  // empty name could otherwise match.
  if (name.empty()) return false;

  TypedFile<UserRecord> file;
  if (file.TryReset(UserFilePath(DataPath), platform::kDosReadOnly | platform::kDosDenyNone) !=
      platform::kDosOk) {
    return false;
  }
  bool matched = false;
  while (!matched && !file.Eof()) {
    UserRecord record;
    file.Read(record);
    matched = UserMatches(record, name);
  }
  file.Close();
  return matched;
}

std::string SignedOnName() {
  const char* value = std::getenv(kUserNameVariable);
  if (value == nullptr) return {};
  return std::string(value).substr(0, kUserNameLength);
}

std::string UserDir(int number) {
  return UserDirPath(DataPath, number);
}

}  // namespace common
