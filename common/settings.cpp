/*
 * Turns the settings record into program-wide globals and draws the screens that depend on them.
 * LoadSettings reads the record and passes it to ApplySettings, which fills the paths, flags and
 * colour table. If the open fails, ShowStartupError draws with fixed colour numbers, since no
 * table has been loaded. DrawMainScreen and DrawHeadingWithDate take their colours from that
 * table, so they belong after a successful load.
 */
#include "common/settings.h"

#include <algorithm>

#include "common/centring.h"
#include "common/checked_file.h"
#include "common/colour_scheme.h"
#include "common/dates.h"
#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"

namespace common {

SettingsRecord Settings;
std::string DataPath;
std::string ProgramPath;
std::string ThirdPath;
bool UserCheck = false;

namespace {

std::string settingsDirectory;

}  // namespace

const std::string& SettingsDirectory() {
  return settingsDirectory;
}

void ApplySettings(const SettingsRecord& record, std::string_view startDirectory,
                   bool colourAdapter) {
  Settings = record;
  DataPath = record.DataPath.str();
  ProgramPath = record.ProgramPath.str();
  ThirdPath = record.ThirdPath.str();
  UserCheck = record.UserSignOn != 0;
  // Must be set before the colour choice below, which tests it.
  ColourMode = record.ColourDisplay != 0;

  // Only DataPath decides: the other two are fixed or left with it.
  if (DataPath.find(':') == std::string::npos && !startDirectory.empty()) {
    std::string drive{startDirectory.front(), ':'};
    DataPath = drive + DataPath;
    ProgramPath = drive + ProgramPath;
    ThirdPath = drive + ThirdPath;
  }

  if (colourAdapter || !ColourMode) {
    ColourTable = record.Colours;
  } else {
    SetMonoColours();
  }
}

void LoadSettings() {
  DetectVideo(ColourAdapter);
  // Stored before the open because the error box shows this path. The root already ends in a
  // backslash and gets no second one.
  settingsDirectory = platform::DosCurrentDirectory();
  if (settingsDirectory.empty() || settingsDirectory.back() != '\\') settingsDirectory += '\\';

  RecordFile file(sizeof(SettingsRecord));
  int code = file.TryReset(settingsDirectory + std::string(kSettingsFileName),
                           platform::kDosReadOnly | platform::kDosDenyNone);
  if (code != platform::kDosOk) {
    ShowStartupError(code, kBadSettingsFile);
    // Consumes the key that ShowStartupError left waiting.
    ReadKeyCode(false);
    platform::Halt(0);
  }
  SettingsRecord record;
  file.Read(&record);
  file.Close();
  ApplySettings(record, settingsDirectory, ColourAdapter);
}

void ShowStartupError(int code, std::string_view message) {
  FillBackdrop(15, 7);
  SetCursor(false);
  // ColourMode is not read yet: the adapter decides between shadow and frame.
  OpenWindow(9, 8, 71, 14, 15, 2, ColourAdapter);
  SetForeground(14);
  // OpenWindow left the box's inside as the window; the rows and columns below are screen
  // positions.
  SetWindow(kWholeScreen);

  GotoXY(CentredColumn(40, message.size()), 12);
  WriteText(message);

  // A directory too long for the row starts at column 1 and is cut at the
  // screen edge rather than running on into the rows below.
  const std::string fileName = settingsDirectory + std::string(kSettingsFileName);
  const int column = std::max(1, CentredColumn(39, fileName.size()));
  const std::string line = std::to_string(code) + ": " + fileName;
  GotoXY(column, 10);
  // From column c, 81 - c characters reach column 80: column 21 leaves room for 60.
  WriteText(std::string_view(line).substr(0, static_cast<std::size_t>(81 - column)));

  while (!platform::WaitForKey(1000)) {
  }
  SetCursor(true);
}

void DrawMainScreen() {
  // Stopping at row 24 keeps ClearWindow off the message row.
  SetWindow(1, 1, 80, 24);
  SetBackground(ColourTable[0]);
  ClearWindow();
  SetWindow(kWholeScreen);
  SetBackground(ColourTable[0]);
  SetForeground(ColourTable[3]);
  DrawFrame(1, 1, 80, 24, kProductTitle, ColourTable[2]);
  SetWindow(kWholeScreen);
  ShowMessage("", false);
}

void DrawHeadingWithDate(std::string_view title) {
  SetWindow(kWholeScreen);
  SetColours(ColourTable[3], ColourTable[0]);
  GotoXY(CentredColumn(40, title.size()), 2);
  WriteText(title);
  GotoXY(1, 3);
  WriteChar(195);
  for (int x = 2; x <= 79; ++x) WriteChar(196);
  WriteChar(180);
  const std::string today = " " + TodayLong() + " ";
  SetForeground(ColourTable[2]);
  // The full 80-cell separator has moved the cursor to row 4, so return to row 3 and overwrite its
  // middle.
  GotoXY(CentredColumn(40, today.size()), 3);
  WriteText(today);
}

}  // namespace common
