/*
 * Checks the tmux session helper by itself, with small shell scripts whose output and exit codes
 * are known beforehand. Scripts whose screen is examined print a text to wait for and then block
 * in read, so the screen holds still until the test sends Enter.
 */
#include <gtest/gtest.h>

#include "platform/testing/tmux_session.h"

namespace platform::testing {
namespace {

class TmuxSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
  }
};

TEST_F(TmuxSessionTest, ScreenCellsInputAndExitCode) {
  TmuxSession s({.command = {"sh", "-c",
                             "printf '\\033[1;31;44mHi\\033[0m \\342\\224\\200 %s' \"$QBX_PROBE\"; "
                             "read line; echo \"got $line\" >&2; exit 3"},
                 .environment = {{"QBX_PROBE", "probe"}}});
  ASSERT_TRUE(s.WaitForText("probe")) << s.ScreenText();
  EXPECT_EQ(s.Row(1), "Hi \xE2\x94\x80 probe");

  auto cells = s.Cells();
  ASSERT_EQ(cells.size(), 25u);
  ASSERT_EQ(cells[0].size(), 80u);
  EXPECT_EQ(cells[0][0].glyph, "H");
  EXPECT_EQ(cells[0][0].fg, 1);
  EXPECT_EQ(cells[0][0].bg, 4);
  EXPECT_TRUE(cells[0][0].bold);
  // The blank after the colour reset has the terminal's default colour, which reads as -1.
  EXPECT_EQ(cells[0][2].fg, -1);
  EXPECT_FALSE(cells[0][2].bold);
  // The horizontal line is code page 437 byte C4h.
  EXPECT_EQ(s.RowCp437(1).substr(0, 10), "Hi \xC4 probe");
  // RowCp437 keeps all 80 columns, whereas Row above ends at the last visible character.
  EXPECT_EQ(s.RowCp437(1).size(), 80u);

  EXPECT_FALSE(s.Exited());
  s.SendText("abc");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitCode(), 3);
  EXPECT_EQ(s.Stderr(), "got abc\n");
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(TmuxSessionTest, SizeTermAndResize) {
  // The second stty waits for Enter, so it sees the new size. stty prints rows first, Resize takes
  // columns first: (100, 30) shows as "30 100".
  TmuxSession s(
      {.command = {"sh", "-c", "echo \"$TERM $(stty size)\"; read x; stty size; read x"}});
  ASSERT_TRUE(s.WaitForText("25 80")) << s.ScreenText();
  EXPECT_EQ(s.Row(1), std::string(kTerm) + " 25 80");
  s.Resize(100, 30);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("30 100")) << s.ScreenText();
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitCode(), 0);
}

TEST_F(TmuxSessionTest, SignalDeathReadsAs128PlusSignal) {
  TmuxSession s({.command = {"sh", "-c", "kill -TERM $$"}});
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitCode(), 128 + 15);
}

}  // namespace
}  // namespace platform::testing
