/*
 * Verifies the user, loads the reminders and then loops: show the list, wait for a command, carry
 * it out on the table in memory. The file is written once, after Esc has ended the loop.
 * ReminderList is the state shared by all steps; its Empty flag chooses between the list and the
 * entry window as backdrop and holds back Update and Delete.
 */
#include "reminder/run_reminder.h"

#include "common/centring.h"
#include "common/colour_scheme.h"
#include "common/date_picker.h"
#include "common/dates.h"
#include "common/error_log.h"
#include "common/help_box.h"
#include "common/key_codes.h"
#include "common/key_set.h"
#include "common/menu_bar.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/user_check.h"
#include "common/user_number.h"
#include "platform/exit_chain.h"
#include "reminder/reminder_commands.h"
#include "reminder/reminder_entry.h"
#include "reminder/reminder_file.h"
#include "reminder/reminder_help.h"
#include "reminder/reminder_list.h"

namespace reminder {

namespace {

using common::ColourTable;
using common::KeyCode;

constexpr std::string_view kListTitle = "[Reminders]";

// The first three values match the order of the menu entries, because Enter returns the menu bar's
// selection unchanged as the command. kLeave lies outside that range.
enum Selection { kAdd = 1, kUpdate = 2, kDelete = 3, kLeave = 99 };

// The keys on which the menu bar hands control back to ChooseCommand.
constexpr common::KeySet kMenuExitKeys{common::kKeyEnter, common::kKeyEsc,  common::kKeyF3,
                                       common::kKeyHome,  common::kKeyUp,   common::kKeyPgUp,
                                       common::kKeyEnd,   common::kKeyDown, common::kKeyPgDn,
                                       common::kKeyIns,   common::kKeyDel};

common::MenuBarTable<3> MakeMenu() {
  common::MenuBarTable<3> menu{};
  menu[0].Text = "Add";
  menu[1].Text = "Update";
  menu[2].Text = "Delete";
  return menu;
}

// The menu bar until a command is chosen (Enter, a hot letter, Ins, Del) or
// the user leaves (Esc); F3 shows the calendar, Up and Down move the list.
int ChooseCommand(ReminderList& list, const common::MenuBarTable<3>& menu, bool& drawLine,
                  int selection) {
  for (;;) {
    KeyCode key = 0;
    common::MenuBar(menu, drawLine, false, kMenuExitKeys, kMenuHelpTopic, selection, key);
    // Later rounds of the loop find the bar already on the screen.
    drawLine = false;
    switch (key) {
      case common::kKeyEnter:
        return selection;
      case common::kKeyIns:
        return kAdd;
      case common::kKeyDel:
        return kDelete;
      case common::kKeyEsc:
        return kLeave;
      case common::kKeyF3:
        common::DatePicker(42, 10, 1);  // to look at only
        break;
      case common::kKeyUp:
        MoveListCursor(list, -1);
        break;
      case common::kKeyDown:
        MoveListCursor(list, +1);
        break;
      default:  // Home, End, PgUp, PgDn
        break;
    }
  }
}

}  // namespace

void RunReminder(const std::vector<std::string>& /*args*/) {
  common::LoadSettings();
  common::InstallFatalExitHandler();
  common::ProgramName = "Reminder";
  common::SetHelpProvider(GetReminderHelpText);

  // This comes before the reminders are loaded or the screen is drawn, so a user who is turned
  // away leaves the file untouched.
  if (!common::CheckUser(common::SignedOnName())) {
    common::ShowError(kUserNotVerified, true);
    platform::Halt(0);
  }
  const std::string userDir = common::UserDir(common::ReadUserNumber());
  const common::MenuBarTable<3> menu = MakeMenu();

  ReminderList list;
  // A short file or a read error ends the program inside this call, so the save at the end cannot
  // replace that file.
  list.Empty = LoadReminders(userDir, list.Slots);
  common::DrawMainScreen();
  common::DrawHeadingWithDate(kListTitle);

  int selection = kAdd;
  list.Cursor = 1;
  bool drawLine = true;
  while (selection != kLeave) {
    ShowList(list);
    // ShowList leaves the area alone when the list is empty, so this is also what removes the line
    // of a last reminder just deleted.
    if (list.Empty) DrawEntryWindow();
    // The previous command goes in as the starting selection, so after an Update the menu stands
    // on Update again.
    selection = ChooseCommand(list, menu, drawLine, selection);
    // Update and Delete need a reminder.
    if (list.Empty && (selection == kUpdate || selection == kDelete)) continue;
    switch (selection) {
      case kAdd:
        AddReminder(list);
        // The entry window's key line takes the place of the menu bar on row 24, so the bar has to
        // be drawn again.
        drawLine = true;
        break;
      case kUpdate:
        UpdateReminder(list);
        drawLine = true;
        break;
      case kDelete:
        DeleteReminder(list);
        break;
      default:
        break;
    }
  }
  // A failed save ends the program itself, so the exit with 0 is reached only once the reminders
  // are stored.
  SaveReminders(userDir, list.Slots);
  platform::Halt(0);
}

}  // namespace reminder
