/*
 * Finds the directory that holds the phone book. PhoneDirectory reads the configuration record and
 * passes its bytes on to PhoneDirectoryOf, which picks the configured path or else the data
 * directory without reading a file itself. The result ends in a backslash, so a file name can be
 * appended directly.
 */
#include "phonebook/phone_location.h"

#include <cstring>

#include "addressbook/config.h"
#include "common/checked_file.h"
#include "common/settings.h"
#include "common/user_number.h"
#include "platform/environment.h"
#include "platform/pstring.h"

namespace phonebook {

namespace {

// CACFG30.DAT: EditorPath, BookName, PhonePath, each a text of up to 50.
constexpr std::size_t kConfigText = 51;
constexpr std::size_t kConfigLength = 3 * kConfigText;
// 102: two texts of 51 bytes, a length byte and 50 characters each, come before it.
constexpr std::size_t kPhonePathAt = 2 * kConfigText;

std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

std::string ConfigFileName() {
  return WithBackslash(common::DataPath) + std::string(kCompanyConfigFile);
}

}  // namespace

std::string PhoneDirectoryOf(std::string_view configBytes, std::string_view dataPath,
                             std::uint8_t userNumber, const std::vector<std::string>& environment) {
  std::string dir;
  if (configBytes.size() >= kConfigLength) {
    platform::PString<50> phonePath;
    std::memcpy(&phonePath, configBytes.data() + kPhonePathAt, kConfigText);
    dir = book::SubstitutePhonePath(phonePath.view(), userNumber, environment);
  }
  // Also taken when a whole configuration holds an empty path.
  if (dir.empty()) dir = dataPath;
  return WithBackslash(dir);
}

std::string PhoneDirectory() {
  // Stays empty unless a record is read, which selects the data directory.
  std::string bytes;
  common::RecordFile file(kConfigLength);
  if (file.TryReset(ConfigFileName(), platform::kDosReadOnly | platform::kDosDenyNone) == 0) {
    // A configuration cut short counts as none.
    if (file.FileSize() >= 1) {
      bytes.resize(kConfigLength);
      file.Read(bytes.data());
    }
    file.Close();
  }
  return PhoneDirectoryOf(bytes, common::DataPath,
                          static_cast<std::uint8_t>(common::ReadUserNumber()),
                          platform::EnvironmentStrings());
}

std::string ShownDirectory(std::string_view dir) {
  std::string shown(dir);
  if (shown.size() > 3 && shown.back() == '\\') shown.pop_back();
  return shown;
}

}  // namespace phonebook
