// The suite's settings file GEN30.DAT, read once at start-up by the menu-
// driven programs from the suite directory they are started in: where the
// suite's data and programs live, the colour scheme, whether the display is
// a colour one and whether users sign on. And the main screen those
// programs draw first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/colour_scheme.h"
#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace common {

constexpr std::string_view kSettingsFileName = "GEN30.DAT";
constexpr std::string_view kBadSettingsFile = "Missing or Bad Definition file - Press any key";
constexpr std::string_view kProductTitle = "The Quillbox - V3.1";

// GEN30.DAT holds one record of 233 bytes; only the first is read.
//
//   offset size
//      0     2  reserved word
//      2    64  owner name (up to 63 characters; not shown)
//     66    41  DataPath: the suite's data directory, no trailing backslash
//    107    41  ProgramPath: the suite's program directory
//    148    41  ThirdPath: a third directory (read and drive-fixed only)
//    189    32  the colour table, entries 0-31
//    221     1  user sign-on flag: non-zero when users sign on
//    222     2  reserved
//    224     1  colour display flag: non-zero for a colour display
//    225     8  reserved
#pragma pack(push, 1)
struct SettingsRecord {
  platform::LeU16 Reserved1;
  platform::PString<63> OwnerName;
  platform::PString<40> DataPath;
  platform::PString<40> ProgramPath;
  platform::PString<40> ThirdPath;
  ColourTableBytes Colours{};
  std::uint8_t UserSignOn = 0;
  std::uint8_t Reserved2[2] = {};
  std::uint8_t ColourDisplay = 0;
  std::uint8_t Reserved3[8] = {};
};
#pragma pack(pop)
static_assert(sizeof(SettingsRecord) == 233);
static_assert(offsetof(SettingsRecord, DataPath) == 66 &&
              offsetof(SettingsRecord, ProgramPath) == 107 &&
              offsetof(SettingsRecord, ThirdPath) == 148 &&
              offsetof(SettingsRecord, Colours) == 189 &&
              offsetof(SettingsRecord, UserSignOn) == 221 &&
              offsetof(SettingsRecord, ColourDisplay) == 224);

// The record as read.
extern SettingsRecord Settings;
// The three paths after the drive fix (each may be up to 255 characters).
extern std::string DataPath;
extern std::string ProgramPath;
extern std::string ThirdPath;
// True when users sign on and the reminder program verifies them.
extern bool UserCheck;

// The start-up read: detects the video adapter, opens GEN30.DAT in the
// current directory read-only and shared, reads its first record and puts
// the settings in place (ApplySettings). Returns only when they are in
// place. A file that cannot be opened shows the start-up box with the DOS
// error code and kBadSettingsFile, waits for a key and ends the program with
// exit code 0; a file shorter than one record ends it with run-time error
// 100 (nothing is logged: the fatal handler is not yet installed).
void LoadSettings();

// Puts a record read from GEN30.DAT in place: Settings, the three paths,
// UserCheck, ColourMode. Drive fix: when DataPath holds no colon, each of
// the three paths gets the drive of startDirectory (its first character)
// and a colon in front. Colours: the record's table, unless the adapter is
// a monochrome one while the record asks for a colour display, which gets
// the monochrome scheme (and ColourMode false).
void ApplySettings(const SettingsRecord& record, std::string_view startDirectory,
                   bool colourAdapter);

// The directory GEN30.DAT was looked for in, with its trailing backslash
// (C:\SUITE\, or C:\ at the root); set by LoadSettings.
const std::string& SettingsDirectory();

// The full-screen box for failures at start-up: a light-shade backdrop, a
// white on green box with message on row 12 and the code, ": " and the
// settings file's full name on row 10, both centred. Waits until a key is
// waiting (the key stays unread); the cursor is hidden meanwhile.
void ShowStartupError(int code, std::string_view message);

// The main screen: rows 1-24 in the main background, the main frame over
// them with kProductTitle centred in the top border, row 25 blank.
void DrawMainScreen();

// Row 2 of the main screen: title centred; row 3: a separator with today's
// date centred on it.
void DrawHeadingWithDate(std::string_view title);

}  // namespace common
