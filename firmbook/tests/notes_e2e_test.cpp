// Notes end to end: the real FIRMBOOK under tmux hands its terminal to the
// editor ($EDITOR, since the default editor is not installed) and takes it
// back with its screen as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::TmuxSession;
namespace fs = std::filesystem;

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

class NotesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    suite_ = root_ / "suite";
    setenv("QBX_DRIVE_C", root_.c_str(), 1);
    ASSERT_EQ(Setup("init " + Quoted(suite_.string())), 0);
    ASSERT_EQ(Setup("user add Anna 7 --suite " + Quoted(suite_.string())), 0);
    // An editor that shows itself, waits for a line and then writes.
    editor_ = root_ / "edit.sh";
    std::ofstream(editor_) << "#!/bin/sh\nclear\necho \"EDITING $1\"\nread line\n"
                              "echo \"typed: $line\" >> \"$1\"\n";
    fs::permissions(editor_, fs::perms::owner_all);
  }
  void TearDown() override { unsetenv("QBX_DRIVE_C"); }

  static int Setup(const std::string& arguments) {
    return std::system((Quoted(QBX_QBXSETUP_PATH) + " " + arguments + " >/dev/null").c_str());
  }

  TmuxSession Start() {
    const std::string script = "eval \"$(" + Quoted(QBX_QBXSETUP_PATH) + " env Anna)\" && exec " +
                               Quoted(QBX_FIRMBOOK_PATH);
    return TmuxSession({.command = {"sh", "-c", script},
                        .workingDirectory = suite_.string(),
                        .environment = {{"QBX_DRIVE_C", root_.string()},
                                        {"EDITOR", editor_.string()},
                                        {"ASAN_OPTIONS", "detect_leaks=0"}},
                        .unset = {"VISUAL"}});
  }

  static void Keys(TmuxSession& s, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      s.SendKeys({k});
      ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(150))) << s.ScreenText();
    }
  }
  // The screen without row 2, where the clock runs.
  static std::vector<std::string> WithoutClock(TmuxSession& s) {
    std::vector<std::string> rows = s.Screen();
    if (rows.size() > 1) rows.erase(rows.begin() + 1);
    return rows;
  }

  platform::testing::ScratchDirectory scratch_{"notes-e2e"};
  fs::path root_ = scratch_.path();
  fs::path suite_, editor_;
};

TEST_F(NotesE2E, EditorGetsTheTerminalAndTheScreenComesBack) {
  TmuxSession s = Start();
  // The menu bar drops a key that waits when it starts.
  ASSERT_TRUE(s.WaitForText(" Add  Update  Delete ")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  Keys(s, {"IC"});
  ASSERT_TRUE(s.WaitForText("F2-Accept")) << s.ScreenText();
  Keys(s, {"Enter", "Enter", "Enter", "Enter"});
  s.SendText("Acme Ltd");
  Keys(s, {"F2", "Escape", "n"});
  ASSERT_TRUE(s.WaitForText("Acme Ltd")) << s.ScreenText();
  const std::vector<std::string> before = WithoutClock(s);

  Keys(s, {"o"});
  ASSERT_TRUE(s.WaitForText("EDITING /")) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Acme Ltd"), std::string::npos) << "the editor has the screen";
  s.SendText("call back");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextGone("EDITING")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  EXPECT_EQ(WithoutClock(s), before) << s.ScreenText();

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
  std::ifstream in(suite_ / "DATA" / "ACMELTD.CNP");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "typed: call back\n");
}

}  // namespace
