/*
 * Drives the main menu from start to exit. RunQuillbox loads the settings, finds out who the user
 * is, draws the screen, shows the due reminders and then loops: ChooseEntry returns a selection,
 * ProgramOf maps it to a program and StartProgram runs it. The screen is drawn afresh after each
 * start. The last entry maps to no program and ends the loop, and control leaves through
 * platform::Halt rather than a return.
 */
#include "quillbox/run_quillbox.h"

#include "chime/table_query.h"
#include "common/centring.h"
#include "common/colour_scheme.h"
#include "common/dates.h"
#include "common/error_log.h"
#include "common/help_box.h"
#include "common/key_codes.h"
#include "common/key_set.h"
#include "common/pick_list.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/user_file.h"
#include "platform/exit_chain.h"
#include "quillbox/due_list.h"
#include "quillbox/program_launch.h"
#include "quillbox/program_menu.h"
#include "quillbox/quillbox_help.h"
#include "quillbox/sign_on.h"

namespace quillbox {

namespace {

using common::ColourTable;

constexpr std::string_view kMenuTitle = "[Main Menu]";
constexpr int kMenuColumn = 29, kMenuRow = 7;
// These keys end PickList besides Enter. ChooseEntry takes whatever is neither Enter nor Esc as
// F3, so a key added here needs a branch there.
constexpr common::KeySet kMenuExitKeys{common::kKeyEsc, common::kKeyF3};

// Row 24: the keys of the menu, in the menu colours as the programs' bars.
void DrawKeyLine(bool signedOn) {
  common::SetWindow(common::kWholeScreen);
  common::GotoXY(3, 24);
  common::SetColours(ColourTable[3], ColourTable[0]);
  common::WriteChar(180);
  const std::pair<std::string_view, std::string_view> keys[] = {
      {" F1", "Help"}, {" F3", "Reminders"}, {" Esc", signedOn ? "Sign Off" : "Leave"}};
  for (const auto& [key, what] : keys) {
    common::SetColours(ColourTable[18], ColourTable[16]);
    common::WriteText(key);
    common::SetColours(ColourTable[17], ColourTable[16]);
    common::WriteText("-" + std::string(what) + " ");
  }
  common::SetColours(ColourTable[3], ColourTable[0]);
  common::WriteChar(195);
  while (common::WhereX() < 80) common::WriteChar(196);
}

bool ChimeboxResident() {
  std::uint16_t segment = 0, offset = 0;
  // Just the answer matters here; the segment and offset are dropped.
  return chime::TableQuery(segment, offset);
}

void DrawStatus(const SignedOnUser& user, bool signedOn) {
  common::SetWindow(common::kWholeScreen);
  common::SetColours(ColourTable[1], ColourTable[0]);
  std::string who = signedOn ? "Signed on: " + user.name : "User: " + user.name;
  // Without a sign-on the name may be empty, which would leave "User: " with nothing after it.
  if (!signedOn && user.name.empty()) who = "User";
  who += " (" + common::UserDirName(user.number) + ")";
  common::GotoXY(common::CentredColumn(40, who.size()), 21);
  common::WriteText(who);
  const std::string_view chime = ChimeboxResident() ? kChimeboxResident : kChimeboxAbsent;
  common::GotoXY(common::CentredColumn(40, chime.size()), 22);
  common::WriteText(chime);
}

void DrawMenuScreen(const SignedOnUser& user, bool signedOn) {
  // Comes first, as the other parts are written over it.
  common::DrawMainScreen();
  common::DrawHeadingWithDate(kMenuTitle);
  DrawKeyLine(signedOn);
  DrawStatus(user, signedOn);
}

// The menu until a program or the last entry is chosen; Esc chooses the
// last entry, F3 shows the due reminders again.
int ChooseEntry(const MenuList& list, const std::string& userDir, int selection) {
  for (;;) {
    common::KeyCode key = 0;
    common::PickList(list, kMenuColumn, kMenuRow, ColourTable[17], ColourTable[18], ColourTable[16],
                     ColourTable[19], ColourTable[20], ColourTable[21], common::ColourMode, "",
                     false, 1, kMenuExitKeys, kMenuHelpTopic, selection, key);
    if (key == common::kKeyEnter) return selection;
    // Six programs and the closing entry make 7, for which ProgramOf gives nullptr.
    if (key == common::kKeyEsc) return static_cast<int>(list.size());
    ShowDueReminders(userDir, true);  // F3
  }
}

}  // namespace

void RunQuillbox(const std::vector<std::string>& /*args*/) {
  // Must run before UserCheck and DataPath are read below.
  common::LoadSettings();
  common::ProgramName = "Quillbox";
  common::SetHelpProvider(GetQuillboxHelpText);

  const bool signedOn = common::UserCheck;
  SignedOnUser user;
  if (signedOn) {
    common::DrawMainScreen();
    common::DrawHeadingWithDate(kMenuTitle);
    // Three failures end the run before the fatal handler is in place: they
    // are the user's, not the system's, and go in no error log.
    if (!SignOn(user)) platform::Halt(1);
  } else {
    user = EnvironmentUser();
  }
  common::InstallFatalExitHandler();
  // Needs user.number, so it follows the sign-on.
  const std::string userDir = common::UserDirPath(common::DataPath, user.number);
  const MenuList list = MakeMenuList(signedOn);

  DrawMenuScreen(user, signedOn);
  ShowDueReminders(userDir);
  int selection = 1;
  for (;;) {
    // The old selection goes back in, so the highlight starts on the program just left.
    selection = ChooseEntry(list, userDir, selection);
    const ProgramEntry* entry = ProgramOf(selection);
    if (entry == nullptr) break;
    const LaunchResult result = StartProgram(*entry, user);
    DrawMenuScreen(user, signedOn);
    // Comes after the redraw, which would wipe the message.
    TellLaunchResult(*entry, result);
    // A program that ended with exit code 1 counts too: it ran and may have changed the file.
    if (result.dosCode == 0 && entry->rereadsReminders) ShowDueReminders(userDir);
  }
  // The reminder window turns the cursor off, so it is turned on again before leaving.
  common::SetCursor(true);
  platform::Halt(0);
}

}  // namespace quillbox
