// qbxdemo's dialogues in a real terminal under tmux: the menu bar driven by
// cursor keys and hot letters, the field editor with its date check and the
// date picker on F3, the date picker on its own and a pick list.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::TmuxSession;

class QbxDemoDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    session = std::make_unique<TmuxSession>(
        platform::testing::TmuxOptions{.command = {QBXDEMO_PATH}, .unset = {"NO_COLOR"}});
    ASSERT_TRUE(session->WaitForText("Message  Error  Field")) << session->ScreenText();
    ASSERT_TRUE(session->WaitStable());
  }

  // The message line without its leading and trailing blanks.
  std::string MessageLine() {
    std::string row = session->Row(25);
    std::size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? "" : row.substr(first);
  }

  // Waits for text on the message line, and then until the screen is
  // still: the menu bar or pick list that opens next drops a key that is
  // already waiting.
  bool WaitForMessage(const std::string& text) {
    return session->WaitForText(text) && MessageLine() == text && session->WaitStable();
  }
  bool WaitForMenu(const std::string& text) {
    return session->WaitForText(text) && session->WaitStable();
  }

  std::unique_ptr<TmuxSession> session;
};

TEST_F(QbxDemoDialogs, CursorKeysMoveAlongTheBarAndWrapAround) {
  session->SendKeys({"Left", "Enter"});  // from Message to List, the last item
  ASSERT_TRUE(WaitForMenu("Transfer")) << session->ScreenText();
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForTextGone("Transfer")) << session->ScreenText();
  ASSERT_TRUE(session->WaitStable());
  session->SendKeys({"Right", "Right", "Enter"});  // List, Message, Error
  ASSERT_TRUE(WaitForMessage("This is an error")) << session->ScreenText();
}

TEST_F(QbxDemoDialogs, TheFieldEditorChecksTheDateAndTheScreenComesBack) {
  ASSERT_TRUE(session->WaitStable());
  const std::string mainRow = session->Row(17);
  session->SendText("f");
  ASSERT_TRUE(session->WaitForText("Field editor")) << session->ScreenText();
  session->SendText("Anne");
  session->SendKeys({"Left", "BSpace", "IC", "n"});  // Anne -> Ane -> Anne, in insert mode
  session->SendKeys({"Enter"});
  session->SendText("31/4/92");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMessage("Invalid date entered")) << session->ScreenText();
  ASSERT_TRUE(session->WaitForTextGone("Invalid date entered", std::chrono::milliseconds(6000)));
  // The cursor stays in the date field: Ctrl-Y clears it for a new date.
  session->SendKeys({"Home", "C-y"});
  session->SendText("1.2.92");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMessage("Name: Anne  Date: 01/02/92")) << session->ScreenText();
  EXPECT_EQ(session->Row(17), mainRow);
}

TEST_F(QbxDemoDialogs, TheDatePickerReturnsTheFirstOfThisMonth) {
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char expected[32];
  (void)std::strftime(expected, sizeof expected, "Date chosen: 01/%m/%y", &today);

  session->SendText("d");
  ASSERT_TRUE(session->WaitForText("S    M    T    W    T    F    S")) << session->ScreenText();
  session->SendKeys({"Home", "Enter"});
  ASSERT_TRUE(WaitForMessage(expected)) << session->ScreenText();

  session->SendText("d");
  ASSERT_TRUE(session->WaitForText("S    M    T    W    T    F    S"));
  session->SendKeys({"Right", "Down", "Escape"});
  ASSERT_TRUE(WaitForMessage("No date chosen")) << session->ScreenText();
}

TEST_F(QbxDemoDialogs, APickListChoosesByItsExplicitHotKey) {
  session->SendText("l");
  ASSERT_TRUE(WaitForMenu("Field use")) << session->ScreenText();
  EXPECT_EQ(session->ScreenText().find("#X"), std::string::npos);
  session->SendText("x");
  ASSERT_TRUE(WaitForMessage("Chosen: Export")) << session->ScreenText();
  EXPECT_EQ(session->ScreenText().find("Field use"), std::string::npos);

  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForExit()) << session->ScreenText();
  EXPECT_EQ(session->ExitCode(), 0);
  EXPECT_TRUE(session->TerminalRestored());
}

}  // namespace
