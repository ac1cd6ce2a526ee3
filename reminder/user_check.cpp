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
  if (value == nullptr) return {};
  return std::string(value).substr(0, common::kUserNameLength);
}

int UserNumberOf(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return 0;
  // Only the low byte counts, so the value is kept modulo 256 as it is read.
  unsigned low = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    low = (low * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFF;
  }
  return static_cast<int>(negative ? (256 - low) & 0xFF : low);
}

int SignedOnNumber() {
  const char* value = std::getenv(kUserNumberVariable);
  return value == nullptr ? 0 : UserNumberOf(value);
}

std::string UserDir(int number) {
  return common::UserDirPath(common::DataPath, number);
}

}  // namespace reminder
