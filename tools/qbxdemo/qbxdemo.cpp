// qbxdemo: a small program on the screen layer, to try it on a terminal and
// to drive it end to end: the main frame, a window with a shadow, the
// running clock, help on F1 and the message line. Each demo screen is one
// function, so further screens are added beside them.
#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/help_box.h"
#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "platform/terminal_session.h"

namespace qbxdemo {

using common::ColourTable;

constexpr int kTopicMain = 1;
constexpr int kClockRow = 1;

// The demo reads no settings file; it carries colours of its own, as the
// alarm and calendar programs do.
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
  help.Lines[2] = "Esc leaves the demo.";
  help.Style = 1;
}

// The welcome window: a few lines in a window with a drop shadow.
void DrawWelcomeWindow() {
  common::OpenWindow(8, 5, 58, 13, ColourTable[9], ColourTable[8], common::ColourMode);
  common::SetColours(ColourTable[10], ColourTable[8]);
  common::WriteAt(2, 1, "Welcome to the screen demo");
  common::SetColours(ColourTable[9], ColourTable[8]);
  common::WriteAt(2, 3, "F1   help");
  common::WriteAt(2, 4, "M    a message on the message line");
  common::WriteAt(2, 5, "E    an error on the message line");
  common::WriteAt(2, 6, "Esc  leave the demo");
  common::SetWindow(common::kWholeScreen);
}

// The first screen: waits on keys until Esc.
void RunMainScreen() {
  for (;;) {
    const common::KeyCode key = common::GetKey(true, kClockRow, kTopicMain);
    switch (key) {
      case 'M':
        common::ShowMessage("This is a message", false);
        break;
      case 'E':
        common::ShowError("This is an error", false);
        break;
      case common::kKeyEsc:
        return;
      default:
        break;
    }
  }
}

void Run() {
  UseBuiltInColours();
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
  return platform::RunOnTerminal(argc, argv, qbxdemo::Run);
}
