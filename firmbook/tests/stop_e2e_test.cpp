// A hang-up (the terminal window closed) or a SIGTERM while FIRMBOOK waits
// for a key ends the run as Esc at the menu does: the book and the phone
// book closed clean, the station given back, nothing logged, and an edit
// not yet stored lost.
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "firmbook/tests/firmbook_session.h"

namespace {

namespace fs = std::filesystem;
using firmbook::testing::FileBytes;
using platform::testing::TmuxSession;

constexpr std::size_t kDirtyByte = 20;

class StopE2E : public firmbook::testing::FirmbookSession {
 protected:
  // The program in the pane: the child of the pane's shell.
  static pid_t ProgramPid(TmuxSession& s) {
    std::string shell =
        s.Tmux({"display-message", "-p", "-t", "qbx:0.0", "#{pane_pid}"}).value_or("");
    shell = shell.substr(0, shell.find_first_of("\r\n"));
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }
};

struct StopCase {
  const char* name;
  int signal;
  std::vector<std::string> keys;  // from the menu to where the signal comes
  const char* shown;              // what is on screen then ("" anything)
};

TEST_F(StopE2E, HangUpAndTerminationEndTheRunAsEscDoes) {
  const StopCase cases[] = {
      {"hang-up at the menu", SIGHUP, {}, " Add  Update  Delete "},
      {"hang-up in an edit", SIGHUP, {"IC"}, "F2"},
      {"hang-up in Codes", SIGHUP, {"Left", "Left", "Enter"}, ""},
      {"SIGTERM at the menu", SIGTERM, {}, " Add  Update  Delete "},
      {"SIGTERM in an edit", SIGTERM, {"IC"}, "F2"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Data());
    fs::create_directory(Data());
    {
      TmuxSession first = Start();
      AtMenu(first);
      Keys(first, {"IC"});
      first.SendText("Anna");
      Keys(first, {"Enter"});
      first.SendText("Smith");
      Keys(first, {"F2", "Escape"});
      AtMenu(first);
      Leave(first);
    }
    TmuxSession s = Start();
    AtMenu(s);
    Keys(s, c.keys);
    if (c.keys == std::vector<std::string>{"IC"}) Text(s, "Unsaved");
    ASSERT_TRUE(s.WaitForText(c.shown)) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    const pid_t program = ProgramPid(s);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(fs::exists(Data() / "QBX_WS.LOG")) << "the station is taken";
    ASSERT_EQ(kill(program, c.signal), 0);
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    if (c.signal == SIGTERM) {
      EXPECT_TRUE(s.TerminalRestored());
    }

    EXPECT_EQ(FileBytes(Data() / "CNAMES30.DAT").at(kDirtyByte), 0) << "closed clean";
    EXPECT_EQ(FileBytes(Data() / "PHONE30.DAT").at(kDirtyByte), 0) << "closed clean";
    EXPECT_FALSE(fs::exists(Data() / "QBX_WS.LOG")) << "the station is given back";
    EXPECT_FALSE(fs::exists(suite_ / "QBXERROR.ERR")) << FileBytes(suite_ / "QBXERROR.ERR");
    const std::string names = FileBytes(Data() / "CNAMES30.DAT");
    EXPECT_NE(names.find("Smith"), std::string::npos);
    EXPECT_EQ(names.find("Unsaved"), std::string::npos) << "an edit not stored is lost";

    TmuxSession again = Start();
    AtMenu(again);
    Leave(again);
  }
}

}  // namespace
