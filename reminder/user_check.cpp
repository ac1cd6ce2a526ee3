/*
 * Decides whether a name belongs to a user by scanning the user file from the start, and derives
 * the signed-on name and user directory from the environment and the data path.
 */
#include "reminder/user_check.h"

#include <cstdlib>

#include "common/checked_file.h"
#include "common/settings.h"
#include "common/user_file.h"
#include "platform/dos_file.h"

namespace reminder {

bool CheckUser(std::string_view name) {
  // A single-user installation has nobody to check.
  if (!common::UserCheck) return true;
  if (name.empty()) return false;

  common::TypedFile<common::UserRecord> file;
  if (file.TryReset(common::UserFilePath(common::DataPath),
                    platform::kDosReadOnly | platform::kDosDenyNone) != platform::kDosOk) {
    return false;
  }
  bool matched = false;
  // Stops at the first match; an empty file skips the loop and leaves matched false.
  while (!matched && !file.Eof()) {
    common::UserRecord record;
    file.Read(record);
    matched = common::UserMatches(record, name);
  }
  file.Close();
  return matched;
}

std::string SignedOnName() {
  const char* value = std::getenv(kUserNameVariable);
  // A std::string must not be built from a null pointer.
  if (value == nullptr) return {};
  return std::string(value).substr(0, common::kUserNameLength);
}

std::string UserDir(int number) {
  return common::UserDirPath(common::DataPath, number);
}

}  // namespace reminder
