// Where the phone book lives: the phone directory of the suite's company
// book, whose data directory is DataPath. Its configuration CACFG30.DAT
// there names it (PhonePath, with the substitutions the books make); with
// no configuration, or an empty phone path, it is DataPath, the default
// both books write to. The configuration is only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace phonebook {

constexpr std::string_view kCompanyConfigFile = "CACFG30.DAT";

// The phone directory, with its trailing backslash, from the bytes of the
// company book's configuration (empty: no configuration).
std::string PhoneDirectoryOf(std::string_view configBytes, std::string_view dataPath,
                             std::uint8_t userNumber, const std::vector<std::string>& environment);

// The same from CACFG30.DAT in DataPath, QBXUSERNO and the environment.
std::string PhoneDirectory();

// The directory as the message line names it: no trailing backslash
// (except at a drive's root).
std::string ShownDirectory(std::string_view dir);

}  // namespace phonebook
