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

#include "firmbook/tests/firmbook_session.h"
#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::TmuxSession;
namespace fs = std::filesystem;

class NotesE2E : public firmbook::testing::FirmbookSession {
 protected:
  void SetUp() override {
    FirmbookSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // An editor that shows itself, waits for a line and then writes.
    std::ofstream(editor_) << "#!/bin/sh\nclear\necho \"EDITING $1\"\nread line\n"
                              "echo \"typed: $line\" >> \"$1\"\n";
    fs::permissions(editor_, fs::perms::owner_all);
  }

  TmuxSession Start() const {
    return FirmbookSession::Start("", "2", {{"EDITOR", editor_.string()}}, {"VISUAL"});
  }

  // The screen without row 2, where the clock runs.
  static std::vector<std::string> WithoutClock(TmuxSession& s) {
    std::vector<std::string> rows = s.Screen();
    if (rows.size() > 1) rows.erase(rows.begin() + 1);
    return rows;
  }

  fs::path editor_ = root_ / "edit.sh";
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
