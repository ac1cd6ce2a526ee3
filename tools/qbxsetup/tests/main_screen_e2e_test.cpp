// A suite directory made by qbxsetup init, and a menu-driven program (the
// screen demo with --settings) started in it in a real terminal: the main
// screen in the settings file's colours, or the start-up box without one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TerminalCell;
using platform::testing::TmuxOptions;
using platform::testing::TmuxSession;

// Terminal colour numbers of the BIOS colours the blue scheme uses.
constexpr int kAnsiBlue = 4;
constexpr int kAnsiBrightCyan = 14;
constexpr int kAnsiBrightYellow = 11;

// A bright foreground shows as its colour number, or as the dark colour in
// bold on a terminal of 8 colours.
bool IsBright(const TerminalCell& c, int bright) {
  return c.fg == bright || (c.fg == bright - 8 && c.bold);
}

class MainScreenFromSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    // Every path on drive C:, as the settings file then says.
    for (char d = 'A'; d <= 'Z'; ++d) {
      std::string var = std::string("QBX_DRIVE_") + d;
      if (std::getenv(var.c_str())) unset.push_back(var);
      unsetenv(var.c_str());
    }
    unset.push_back("NO_COLOR");
  }
  void TearDown() override { session.reset(); }

  int RunQbxsetup(const std::string& args) {
    const std::string cmd = "cd '" + scratch.string() + "' && '" QBXSETUP_PATH "' " + args;
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void StartDemo(const fs::path& dir) {
    session = std::make_unique<TmuxSession>(TmuxOptions{
        .command = {QBXDEMO_PATH, "--settings"}, .workingDirectory = dir.string(), .unset = unset});
  }

  platform::testing::ScratchDirectory scratchDirectory{"qbx-main"};
  fs::path scratch = scratchDirectory.path();
  std::vector<std::string> unset;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(MainScreenFromSettings, TheTitleIsCentredInTheTopBorderInTheFilesColours) {
  ASSERT_EQ(RunQbxsetup("init suite"), 0);
  StartDemo(scratch / "suite");
  ASSERT_TRUE(session->WaitForText("The Quillbox - V3.1")) << session->ScreenText();
  ASSERT_TRUE(session->WaitStable());
  EXPECT_EQ(session->RowCp437(1), "\xDA" + std::string(28, '\xC4') + " The Quillbox - V3.1 " +
                                      std::string(29, '\xC4') + "\xBF");
  const auto cells = session->Cells();
  // Entry 0 (blue) under everything, entry 3 (light cyan) for the frame,
  // entry 2 (yellow) for the title and its two blanks.
  EXPECT_EQ(cells[0][0].bg, kAnsiBlue);
  EXPECT_TRUE(IsBright(cells[0][0], kAnsiBrightCyan)) << cells[0][0].fg;
  EXPECT_TRUE(IsBright(cells[0][28], kAnsiBrightCyan)) << cells[0][28].fg;
  for (int column = 30; column <= 48; ++column) {
    EXPECT_TRUE(IsBright(cells[0][column - 1], kAnsiBrightYellow)) << column;
    EXPECT_EQ(cells[0][column - 1].bg, kAnsiBlue) << column;
  }
  EXPECT_TRUE(IsBright(cells[0][50], kAnsiBrightCyan)) << cells[0][50].fg;
  EXPECT_EQ(cells[19][39].bg, kAnsiBlue);

  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForExit()) << session->ScreenText();
  EXPECT_EQ(session->ExitCode(), 0);
}

TEST_F(MainScreenFromSettings, TheMonochromeSchemeHasNoBlue) {
  ASSERT_EQ(RunQbxsetup("init suite --mono"), 0);
  StartDemo(scratch / "suite");
  ASSERT_TRUE(session->WaitForText("The Quillbox - V3.1")) << session->ScreenText();
  ASSERT_TRUE(session->WaitStable());
  const auto cells = session->Cells();
  EXPECT_NE(cells[19][39].bg, kAnsiBlue);
  EXPECT_NE(cells[0][0].bg, kAnsiBlue);
}

TEST_F(MainScreenFromSettings, WithoutASettingsFileTheStartUpBoxWaitsForAKeyAndEndsWithZero) {
  StartDemo(scratch);
  ASSERT_TRUE(session->WaitForText("Missing or Bad Definition file - Press any key"))
      << session->ScreenText();
  EXPECT_NE(session->Row(10).find("2: C:"), std::string::npos) << session->Row(10);
  EXPECT_NE(session->Row(10).find("GEN30.DAT"), std::string::npos) << session->Row(10);
  EXPECT_FALSE(session->Exited());
  session->SendText("x");
  ASSERT_TRUE(session->WaitForExit()) << session->ScreenText();
  EXPECT_EQ(session->ExitCode(), 0);
  EXPECT_TRUE(session->TerminalRestored());
  EXPECT_FALSE(fs::exists(scratch / "QBXERROR.ERR"));
}

}  // namespace
