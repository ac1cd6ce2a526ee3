/*
 * Builds, reads and appends user records. A name is scrambled with the record's own key text and
 * unscrambled with that same key to compare it, so KeyText and UserName belong together and must
 * change together. Appending reads the whole file, adds one record in memory and writes everything
 * back.
 */
#include "common/user_file.h"

#include "common/checked_file.h"
#include "common/safe_file.h"
#include "common/scramble.h"
#include "platform/dos_file.h"

namespace common {

std::string UserFilePath(std::string_view dataPath) {
  std::string path(dataPath);
  path += '\\';
  path += kUserFileName;
  return path;
}

std::string UserDirName(int number) {
  // The mask keeps the number within 0 to 255, so there are one to three digits and the count of
  // zeros below cannot wrap.
  std::string digits = std::to_string(number & 0xFF);
  return "USER" + std::string(3 - digits.size(), '0') + digits;
}

std::string UserDirPath(std::string_view dataPath, int number) {
  std::string path(dataPath);
  path += '\\';
  path += UserDirName(number);
  return path;
}

UserRecord MakeUserRecord(std::string_view name, std::string_view keyText, int number) {
  UserRecord record;
  record.Status = kUserActive;
  record.KeyText.Clear();
  record.KeyText = keyText;
  record.UserName.Clear();
  // The key is read back from the record, so it is exactly the one DecodedUserName will use;
  // KeyText must therefore be set first.
  record.UserName = ScrambleText(name.substr(0, kUserNameLength), record.KeyText.view(), true);
  record.UserNumber = static_cast<std::uint16_t>(number);
  return record;
}

std::string DecodedUserName(const UserRecord& record) {
  return ScrambleText(record.UserName.view(), record.KeyText.view(), false);
}

bool UserMatches(const UserRecord& record, std::string_view name) {
  return record.Status == kUserActive && DecodedUserName(record) == name;
}

int ReadUserFile(std::string_view fileName, std::vector<UserRecord>& records) {
  TypedFile<UserRecord> file;
  const int code = file.TryReset(fileName, platform::kDosReadOnly | platform::kDosDenyNone);
  if (code != platform::kDosOk) return code;
  // Cleared only after the open succeeded; on an error code the caller's records are untouched.
  records.clear();
  while (!file.Eof()) {
    UserRecord record;
    file.Read(record);
    records.push_back(record);
  }
  file.Close();
  return platform::kDosOk;
}

int AppendUserRecord(std::string_view fileName, const UserRecord& record) {
  std::vector<UserRecord> records;
  const int code = ReadUserFile(fileName, records);
  // A missing file counts as an empty list; with another error code nothing is written.
  if (code != platform::kDosOk && code != platform::kDosFileNotFound) return code;
  records.push_back(record);
  return TryWriteWholeFile(fileName, records.data(),
                           static_cast<std::uint32_t>(records.size() * sizeof(UserRecord)));
}

}  // namespace common
