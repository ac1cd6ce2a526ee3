// The alarm program in a real terminal: without CHIMEBOX, and inside the
// session CHIMEBOX hosts, where the alarm it stores pops up, and where a
// pop-up over its own screen leaves that screen as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "chime/testing/resident_fixture.h"
#include "platform/testing/tmux_session.h"

namespace {

using platform::testing::TmuxOptions;
using platform::testing::TmuxSession;
using std::chrono::milliseconds;

constexpr const char* kAlarm = QBX_ALARM_PATH;
constexpr const char* kChimebox = QBX_CHIMEBOX_PATH;
constexpr const char* kChimeset = QBX_CHIMESET_PATH;
constexpr milliseconds kPopupWait(12000);

class AlarmE2e : public chime::testing::ResidentFixture {
 protected:
  void SetUp() override {
    ResidentFixture::SetUp();
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
  }
  void TearDown() override {
    session_.reset();
    ResidentFixture::TearDown();
  }
  std::unique_ptr<TmuxSession> Open(const std::string& program) {
    TmuxOptions o;
    o.command = {program};
    o.environment = {
        {"QBX_RESIDENT_SCOPE", Scope()}, {"SHELL", "/bin/sh"}, {"PS1", "[qbx] "}, {"ENV", ""}};
    o.unset = {"NO_COLOR"};
    return std::make_unique<TmuxSession>(o);
  }
  void Start(const std::string& program) { session_ = Open(program); }
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(AlarmE2e, WithoutChimeboxTheAlarmCannotBeSet) {
  Start(kAlarm);
  ASSERT_TRUE(session_->WaitForText("Set Alarm")) << session_->ScreenText();
  session_->SendText("10:30");
  session_->SendKeys({"F2"});
  ASSERT_TRUE(session_->WaitForText("Error setting Alarm call")) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitForExit());
  EXPECT_EQ(session_->ExitCode(), 0);
  EXPECT_TRUE(session_->TerminalRestored());
}

TEST_F(AlarmE2e, InsideTheSessionItsAlarmPopsUpAndAPopupLeavesItsScreenAlone) {
  Start(kChimebox);
  ASSERT_TRUE(session_->WaitForText("[qbx]")) << session_->ScreenText();
  session_->SendText(kAlarm);
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("Set Alarm")) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitStable(milliseconds(300)));

  // An alarm from another terminal, over the alarm program's screen.
  std::FILE* p = popen((std::string(kChimeset) + " 01/01/90 00:00 Over the suite").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[128];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  ASSERT_NE(out.find("Setting alarm #0"), std::string::npos) << out;
  ASSERT_TRUE(session_->WaitForText(" Press any key ", kPopupWait)) << session_->ScreenText();
  auto under = session_->Cells();
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(" Press any key "));
  ASSERT_TRUE(session_->WaitStable(milliseconds(200)));
  // Rows 1-21 never changed; the three rows came back as the program drew
  // them: its message line and the blank rows under the window.
  auto after = session_->Cells();
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (r == 3 && c >= 66) continue;  // the running clock
      EXPECT_EQ(after[r][c].glyph, under[r][c].glyph) << r << "," << c;
    }
  }
  for (int r = 22; r < 25; ++r) EXPECT_EQ(session_->Row(r + 1), "") << session_->ScreenText();
  EXPECT_TRUE(session_->CursorVisible());

  // The program goes on: an alarm for midnight today is due at once.
  session_->SendText("00:00");
  session_->SendKeys({"Enter", "Enter"});
  session_->SendText("Tea time");
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForText("[qbx]")) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitForText("Tea time", kPopupWait)) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitForText(" Press any key "));
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(" Press any key "));
}

// Set from another terminal of the user, the alarm pops up in the session.
TEST_F(AlarmE2e, FromAnotherTerminalTheAlarmPopsUpInTheSession) {
  Start(kChimebox);
  ASSERT_TRUE(session_->WaitForText("[qbx]")) << session_->ScreenText();
  auto other = Open(kAlarm);
  ASSERT_TRUE(other->WaitForText("Set Alarm")) << other->ScreenText();
  other->SendText("00:00");
  other->SendKeys({"Tab", "Tab"});
  other->SendText("From elsewhere");
  other->SendKeys({"F2"});
  ASSERT_TRUE(other->WaitForExit());
  EXPECT_EQ(other->ExitCode(), 0);
  EXPECT_EQ(other->ScreenText().find("Error setting Alarm call"), std::string::npos);
  ASSERT_TRUE(session_->WaitForText("From elsewhere", kPopupWait)) << session_->ScreenText();
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone("From elsewhere"));
}

}  // namespace
