// qbxdemo: a small program on the screen layer, to try it on a terminal and
// to drive it end to end: the main frame, a window with a shadow, the
// running clock, help on F1 and the message line, driven from a menu bar
// with a field editor screen, the date picker and a pick list. Each demo
// screen is one function, so further screens are added beside them.
//
//   qbxdemo              built-in colours
//   qbxdemo --settings   reads GEN30.DAT from the current directory, as the
//                        address books and the reminder program do
#include <string>
#include <string_view>

#include "common/colour_scheme.h"
#include "common/date_picker.h"
#include "common/dates.h"
#include "common/error_log.h"
#include "common/field_editor.h"
#include "common/help_box.h"
#include "common/key_reader.h"
#include "common/menu_bar.h"
#include "common/message_line.h"
#include "common/pick_list.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "platform/terminal_session.h"

namespace qbxdemo {

using common::ColourTable;

constexpr int kTopicMain = 1;
constexpr int kClockRow = 1;

// Without --settings the demo reads no settings file; it carries colours of
// its own, as the alarm and calendar programs do.
void UseBuiltInColours() {
  constexpr common::ColourTableBytes kColours = {
      1, 15, 14, 11, 0,  7,  0,  15,  // main screen
      3, 0,  14, 1,  15, 1,  0,  15,  // second window
      7, 0,  4,  1,  15, 1,  0,  15,  // menus
      1, 7,  14, 11, 0,  15, 15, 4,   // entry windows
  };
  ColourTable = kColours;
  common::ColourMode = true;
}

void DemoHelp(int topic, common::HelpText& help) {
  if (topic != kTopicMain) return;
  help.Lines[0] = "The Quillbox screen demo";
  help.Lines[1] = "M shows a message, E an error on the message line.";
  help.Lines[2] = "F edits fields (F3 in the date opens the picker), D picks a date,";
  help.Lines[3] = "L opens a pick list. Esc leaves the demo.";
  help.Style = 1;
}

// The welcome window: a few lines in a window with a drop shadow.
void DrawWelcomeWindow() {
  common::OpenWindow(8, 5, 58, 16, ColourTable[9], ColourTable[8], common::ColourMode);
  common::SetColours(ColourTable[10], ColourTable[8]);
  common::WriteAt(2, 1, "Welcome to the screen demo");
  common::SetColours(ColourTable[9], ColourTable[8]);
  common::WriteAt(2, 3, "F1   help");
  common::WriteAt(2, 4, "M    a message on the message line");
  common::WriteAt(2, 5, "E    an error on the message line");
  common::WriteAt(2, 6, "F    fields to edit (F3 in the date: picker)");
  common::WriteAt(2, 7, "D    the date picker");
  common::WriteAt(2, 8, "L    a pick list");
  common::WriteAt(2, 9, "Esc  leave the demo");
  common::SetWindow(common::kWholeScreen);
}

enum MenuItem { kMessage = 1, kError, kFields, kDate, kList };

common::MenuBarTable<5> DemoMenu() {
  common::MenuBarTable<5> menu;
  const char* texts[] = {"Message", "Error", "Field", "Date", "List"};
  for (int i = 0; i < 5; ++i) menu[i].Text = texts[i];
  menu[kList - 1].HasPickList = 1;
  return menu;
}

common::PickListTable<1, 4> DemoLists() {
  common::PickListTable<1, 4> lists;
  const char* entries[] = {"Labels", "#XExport", "Import", "Field use"};
  for (int i = 0; i < 4; ++i) lists[0][i] = entries[i];
  return lists;
}

// One field of the entry screen, in the colours of the field being edited.
common::KeyCode EditOne(std::string& s, int maxLen, int x, int y, const common::KeySet& allowed,
                        const common::KeySet& exits) {
  common::SetColours(ColourTable[30], ColourTable[31]);
  common::KeyCode key = 0;
  common::EditField(s, maxLen, x, y,
                    {.allowed = allowed,
                     .exitKeys = exits,
                     .cursorAtEnd = true,
                     .clockRow = kClockRow,
                     .helpTopic = kTopicMain},
                    key);
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::GotoXY(x, y);
  common::WriteText(s + std::string(static_cast<std::size_t>(maxLen) - s.size(), ' '));
  return key;
}

// The field editor: a name and a date, Up and Down between them, F3 in the
// date opens the picker, Enter on the date or F2 accepts, Esc abandons.
void RunFieldScreen() {
  constexpr int kX1 = 12, kY1 = 15, kX2 = 62, kY2 = 21;
  constexpr int kFieldColumn = 22;
  constexpr common::KeySet kPrintable = common::KeySet::Range(32, 126);
  constexpr common::KeySet kDateChars = common::KeySet::Range('0', '9') | common::KeySet::Of("/-.");
  constexpr common::KeySet kExits{common::kKeyEnter, common::kKeyEsc, common::kKeyUp,
                                  common::kKeyDown,  common::kKeyF2,  common::kKeyF3};
  common::SaveScreen();
  common::OpenTitledWindow(false, kX1, kY1, kX2, kY2, "Field editor", false, common::ColourMode,
                           ColourTable[26], ColourTable[27], ColourTable[24]);
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::WriteAt(kX1 + 2, kY1 + 2, "Name");
  common::WriteAt(kX1 + 2, kY1 + 4, "Date");
  common::WriteAt(kX1 + 24, kY1 + 4, "F3 picks a date");

  std::string name, date;
  int field = 1;
  for (;;) {
    common::KeyCode key = field == 1 ? EditOne(name, 20, kFieldColumn, kY1 + 2, kPrintable, kExits)
                                     : EditOne(date, 8, kFieldColumn, kY1 + 4, kDateChars, kExits);
    if (key == common::kKeyEsc) break;
    if (key == common::kKeyF3 && field == 2) {
      std::string picked = common::DatePicker(kX1 + 14, 3, kClockRow);
      if (!picked.empty()) date = picked;
      continue;
    }
    if (key == common::kKeyUp || key == common::kKeyDown ||
        (key == common::kKeyEnter && field == 1)) {
      field = 3 - field;
      continue;
    }
    if (key == common::kKeyEnter || key == common::kKeyF2) {
      bool ok = true;
      std::string y, m, d;
      if (!date.empty()) common::CheckDate(false, ok, date, y, m, d);
      if (!ok) {
        field = 2;
        continue;
      }
      common::RestoreScreen();
      common::ShowMessage("Name: " + name + "  Date: " + date, false);
      return;
    }
  }
  common::RestoreScreen();
}

void RunDatePicker() {
  const std::string date = common::DatePicker(22, 6, kClockRow);
  common::ShowMessage(date.empty() ? "No date chosen" : "Date chosen: " + date, false);
}

void RunPickList(int column) {
  static const common::PickListTable<1, 4> lists = DemoLists();
  int selection = 1;
  common::KeyCode key = 0;
  common::PickList(lists, 1, column, 16, ColourTable[17], ColourTable[18], ColourTable[16],
                   ColourTable[19], ColourTable[20], ColourTable[21], common::ColourMode,
                   "Transfer", true, kClockRow, common::KeySet{common::kKeyEsc}, kTopicMain,
                   selection, key);
  if (key == common::kKeyEnter) {
    common::ShowMessage("Chosen: " + std::string(common::ShownText(lists[0][selection - 1])),
                        false);
  }
}

// The column where an item stands on the bar: its pick list opens there.
int ItemColumn(const common::MenuBarTable<5>& menu, int item) {
  int column = common::kMenuBarColumn;
  for (int i = 1; i < item; ++i) column += static_cast<int>(menu[i - 1].Text.size()) + 2;
  return column;
}

// The first screen: the menu bar in the bottom border until Esc.
void RunMainScreen() {
  static const common::MenuBarTable<5> menu = DemoMenu();
  int selection = kMessage;
  bool drawLine = true;
  for (;;) {
    common::KeyCode key = 0;
    common::MenuBar(menu, drawLine, false, common::KeySet{common::kKeyEsc}, kTopicMain, selection,
                    key);
    drawLine = false;
    if (key == common::kKeyEsc) return;
    switch (selection) {
      case kMessage:
        common::ShowMessage("This is a message", false);
        break;
      case kError:
        common::ShowError("This is an error", false);
        break;
      case kFields:
        RunFieldScreen();
        break;
      case kDate:
        RunDatePicker();
        break;
      case kList:
        RunPickList(ItemColumn(menu, kList));
        break;
      default:
        break;
    }
  }
}

void Run(bool readSettings) {
  if (readSettings) {
    common::LoadSettings();
  } else {
    UseBuiltInColours();
  }
  common::ProgramName = "Demo";
  common::InstallFatalExitHandler();
  common::SetHelpProvider(DemoHelp);
  common::SetCursor(false);
  common::DrawMainScreen();
  DrawWelcomeWindow();
  common::ShowClock(true, kClockRow);
  RunMainScreen();
}

}  // namespace qbxdemo

int main(int argc, char** argv) {
  const bool readSettings = argc > 1 && std::string_view(argv[1]) == "--settings";
  return platform::RunOnTerminal(argc, argv, [readSettings] { qbxdemo::Run(readSettings); });
}
