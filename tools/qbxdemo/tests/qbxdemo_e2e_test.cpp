// qbxdemo in a real terminal under tmux: the frame, the shadow, the clock,
// help that leaves the screen as it was, the message line and the way out.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::TmuxSession;
using std::chrono::milliseconds;

// "hh:mm:ss" as a clock of the day shows it.
bool IsClockText(const std::string& t) {
  auto digits = [&t](std::size_t at, char highest) {
    return t[at] >= '0' && t[at] <= highest && t[at + 1] >= '0' && t[at + 1] <= '9';
  };
  return t.size() == 8 && t[2] == ':' && t[5] == ':' && digits(0, '2') && digits(3, '5') &&
         digits(6, '5');
}

constexpr char kTitle[] = "The Quillbox - V3.1";
constexpr int kClockColumn = 67;

class QbxDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    session = std::make_unique<TmuxSession>(
        platform::testing::TmuxOptions{.command = {QBXDEMO_PATH}, .unset = {"NO_COLOR"}});
    ASSERT_TRUE(session->WaitForText(kTitle)) << session->ScreenText();
    ASSERT_TRUE(session->WaitForText("Esc  leave the demo")) << session->ScreenText();
    // The menu bar drops a key that is already waiting when it opens.
    ASSERT_TRUE(session->WaitStable());
  }

  std::string Clock() { return session->RowCp437(2).substr(kClockColumn - 1, 8); }

  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<TmuxSession> session;
};

TEST_F(QbxDemo, FrameShadowAndRunningClock) {
  const std::string top = session->RowCp437(1);
  EXPECT_EQ(top, "\xDA" + std::string(28, '\xC4') + " The Quillbox - V3.1 " +
                     std::string(29, '\xC4') + "\xBF");
  // The bottom border carries the menu bar between a right and a left tee.
  EXPECT_EQ(session->RowCp437(24), "\xC0\xC4\xB4 Message  Error  Field  Date  List \xC3" +
                                       std::string(40, '\xC4') + "\xD9");
  EXPECT_EQ(session->RowCp437(12).substr(0, 1), "\xB3");

  // The welcome window spans columns 8-58, rows 5-16; its shadow darkens
  // row 17 from column 10 and columns 59-60 from row 6.
  const auto cells = session->Cells();
  const int mainBg = cells[19][39].bg;
  EXPECT_NE(mainBg, 0);
  for (int column : {10, 30, 59}) EXPECT_EQ(cells[16][column - 1].bg, 0) << column;
  for (int row : {6, 10, 17}) {
    EXPECT_EQ(cells[row - 1][58].bg, 0) << row;
    EXPECT_EQ(cells[row - 1][59].bg, 0) << row;
    EXPECT_EQ(cells[row - 1][60].bg, mainBg) << row;
  }
  EXPECT_EQ(cells[16][8].bg, mainBg) << "the bottom shadow starts two columns in";
  EXPECT_EQ(cells[4][58].bg, mainBg) << "the right shadow starts one row down";

  const std::string first = Clock();
  EXPECT_TRUE(IsClockText(first)) << first;
  bool ticked = false;
  for (int i = 0; i < 30 && !ticked; ++i) {
    std::this_thread::sleep_for(milliseconds(100));
    ticked = Clock() != first;
  }
  EXPECT_TRUE(ticked) << "the clock at column 67 of row 2 runs";
}

TEST_F(QbxDemo, HelpBoxLeavesEveryCellAsItWas) {
  ASSERT_TRUE(session->WaitStable());
  const std::string before = session->ScreenWithAttributes();
  const auto cellsBefore = session->Cells();

  session->SendKeys({"F1"});
  ASSERT_TRUE(session->WaitForText("Press any key")) << session->ScreenText();
  EXPECT_NE(session->ScreenText().find("The Quillbox screen demo"), std::string::npos);
  EXPECT_NE(session->RowCp437(2).find(" Help "), std::string::npos);

  session->SendKeys({"x"});
  ASSERT_TRUE(session->WaitForTextGone("Press any key")) << session->ScreenText();
  ASSERT_TRUE(session->WaitStable());
  const std::string after = session->ScreenWithAttributes();
  const auto cellsAfter = session->Cells();

  // Every row but the clock's is the same to the byte, attributes included;
  // on the clock's row only the clock's own eight cells may have moved on.
  const auto linesBefore = Lines(before);
  const auto linesAfter = Lines(after);
  ASSERT_EQ(linesBefore.size(), linesAfter.size());
  for (std::size_t row = 0; row < linesBefore.size(); ++row) {
    if (row == 1) continue;
    EXPECT_EQ(linesBefore[row], linesAfter[row]) << "row " << row + 1;
  }
  for (int column = 0; column < 80; ++column) {
    if (column >= kClockColumn - 1 && column < kClockColumn + 7) continue;
    const auto& b = cellsBefore[1][column];
    const auto& a = cellsAfter[1][column];
    EXPECT_TRUE(b.glyph == a.glyph && b.fg == a.fg && b.bg == a.bg && b.bold == a.bold)
        << "row 2 column " << column + 1;
  }
}

TEST_F(QbxDemo, MessageErrorAndEsc) {
  session->SendText("m");
  ASSERT_TRUE(session->WaitForText("This is a message")) << session->ScreenText();
  EXPECT_EQ(session->RowCp437(25).substr(0, 19), " This is a message ");
  const int messageBg = session->Cells()[24][1].bg;
  ASSERT_TRUE(session->WaitStable());  // the bar has opened again

  session->SendText("e");
  ASSERT_TRUE(session->WaitForText("This is an error")) << session->ScreenText();
  EXPECT_EQ(session->Row(25).find("This is a message"), std::string::npos);
  EXPECT_NE(session->Cells()[24][1].bg, messageBg) << "errors stand on red";
  ASSERT_TRUE(session->WaitStable());

  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForExit()) << session->ScreenText();
  EXPECT_EQ(session->ExitCode(), 0);
  EXPECT_TRUE(session->TerminalRestored());
}

}  // namespace
