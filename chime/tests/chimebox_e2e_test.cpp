// CHIMEBOX in a real terminal: installed under tmux it hosts the session;
// chimeset, run inside it or from elsewhere, stores alarms that pop up
// over whatever runs there, and the screen comes back as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "chime/alarm_table.h"
#include "chime/kit/interrupt_vectors.h"
#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_memory.h"
#include "chime/kit/resident_program.h"
#include "chime/resident_layout.h"
#include "chime/table_query.h"
#include "chime/testing/resident_fixture.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace chime {
namespace {

using platform::testing::TerminalCell;
using platform::testing::TmuxOptions;
using platform::testing::TmuxSession;
using std::chrono::milliseconds;

constexpr const char* kChimebox = QBX_CHIMEBOX_PATH;
constexpr const char* kChimeset = QBX_CHIMESET_PATH;
// A check comes at least every 105 ticks (5.8 s); allow for a slow machine.
constexpr milliseconds kPopupWait(12000);
constexpr const char* kPrompt = " Press any key ";

// Runs a command line in the test's scope, outside any session; its exit
// code and what it printed.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, out};
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

bool SameCells(const std::vector<std::vector<TerminalCell>>& a,
               const std::vector<std::vector<TerminalCell>>& b, std::string& where) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r) {
    for (std::size_t c = 0; c < a[r].size() && c < b[r].size(); ++c) {
      const TerminalCell &x = a[r][c], &y = b[r][c];
      if (x.glyph != y.glyph || x.fg != y.fg || x.bg != y.bg || x.bold != y.bold ||
          x.reverse != y.reverse || x.blink != y.blink) {
        where = "row " + std::to_string(r) + " column " + std::to_string(c) + ": '" + x.glyph +
                "' became '" + y.glyph + "'";
        return false;
      }
    }
  }
  return true;
}

class ChimeboxE2e : public testing::ResidentFixture {
 protected:
  void SetUp() override {
    ResidentFixture::SetUp();
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
  }
  void TearDown() override {
    session_.reset();
    ResidentFixture::TearDown();
  }

  // Installs CHIMEBOX in a new terminal and waits for the shell's prompt.
  void Install(int columns = 80, int rows = 25, bool monochrome = false) {
    TmuxOptions o;
    o.command = {kChimebox};
    o.workingDirectory = dir_;
    o.environment = {
        {"QBX_RESIDENT_SCOPE", Scope()}, {"SHELL", "/bin/sh"}, {"PS1", "[qbx] "}, {"ENV", ""}};
    if (monochrome) {
      o.environment.push_back({"NO_COLOR", "1"});
    } else {
      o.unset = {"NO_COLOR"};
    }
    o.columns = columns;
    o.rows = rows;
    session_ = std::make_unique<TmuxSession>(o);
    ASSERT_TRUE(session_->WaitForText("CHIMEBOX now installed.  Use -R to remove"))
        << session_->ScreenText();
    ASSERT_TRUE(session_->WaitForText("[qbx]")) << session_->ScreenText();
  }

  // Types a command line into the hosted shell.
  void Type(const std::string& line) {
    session_->SendText(line);
    session_->SendKeys({"Enter"});
  }

  // A screenful of the shell's output, with colours and attributes on the
  // rows a pop-up covers, the prompt on the last row.
  void ColouredLines() {
    Type(
        "clear; i=0; while [ $i -lt 30 ]; do printf '\\033[1;33;44mline %02d\\033[0m "
        "\\033[7mreverse\\033[0m \\342\\224\\200 end\\n' $i; i=$((i+1)); done");
    ASSERT_TRUE(session_->WaitForText("line 29"));
    ASSERT_TRUE(session_->WaitStable(milliseconds(300)));
  }

  void StoreFromOutside(const std::string& when, const std::string& message) {
    auto [code, out] = RunCommand(std::string(kChimeset) + " " + when + " '" + message + "'");
    ASSERT_EQ(code, 0);
    ASSERT_NE(out.find("Setting alarm #"), std::string::npos) << out;
  }

  AlarmTable* Table() {
    kit::ResidentCopy copy;
    if (kit::FindResidentCopy(kChimeboxSignature, copy) == 0) return nullptr;
    return TableAt(copy.CodeSegment, TableOffset);
  }

  // The pop-up's rows (23-25) as the terminal shows them, the message
  // centred from column start (counted from 0, as the BIOS counts).
  void ExpectPopup(const std::string& message, int start, int fgBox, int fgPrompt) {
    auto cells = session_->Cells();
    const auto& top = cells[22];
    const auto& middle = cells[23];
    const auto& bottom = cells[24];
    EXPECT_EQ(top[0].glyph, "┌");
    EXPECT_EQ(top[79].glyph, "┐");
    EXPECT_EQ(top[40].glyph, "─");
    EXPECT_EQ(middle[0].glyph, "│");
    EXPECT_EQ(middle[79].glyph, "│");
    EXPECT_EQ(bottom[0].glyph, "└");
    EXPECT_EQ(bottom[79].glyph, "┘");
    std::string shown;
    for (std::size_t i = 0; i < message.size(); ++i) shown += middle[start + i].glyph;
    EXPECT_EQ(shown, message);
    EXPECT_EQ(middle[start - 1].glyph, " ");
    std::string prompt;
    for (int i = 0; i < 15; ++i) prompt += bottom[32 + i].glyph;
    EXPECT_EQ(prompt, kPrompt);
    EXPECT_EQ(top[0].fg, fgBox);
    EXPECT_EQ(top[0].bg, 7);
    EXPECT_EQ(middle[start].fg, fgBox);
    EXPECT_EQ(bottom[33].fg, fgPrompt);
    EXPECT_EQ(bottom[33].bg, 7);
  }

  platform::testing::ScratchDirectory scratch_{"chimebox-e2e"};
  std::string dir_ = scratch_.string();
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(ChimeboxE2e, InstallsOnceAndHostsTheSession) {
  Install();
  Type(std::string(kChimebox) + "; echo rc=$?");
  ASSERT_TRUE(session_->WaitForText("rc=1")) << session_->ScreenText();
  std::string screen = session_->ScreenText();
  EXPECT_NE(screen.find("Error - CHIMEBOX already present.\nEnter CHIMEBOX -R to unload.\nrc=1"),
            std::string::npos)
      << screen;
  // The shell runs in a terminal of its own, hosted by the resident copy.
  Type("tty; echo $SHELL");
  ASSERT_TRUE(session_->WaitForText("/dev/pts/"));
  ASSERT_NE(Table(), nullptr);
  EXPECT_EQ(Table()->SlotCount, 20);
  // When the shell ends, the resident copy ends with it.
  Type("exit");
  ASSERT_TRUE(session_->WaitForExit());
  EXPECT_EQ(session_->ExitCode(), 0);
  EXPECT_TRUE(session_->TerminalRestored());
  EXPECT_EQ(Table(), nullptr);
}

TEST_F(ChimeboxE2e, AlarmPopsUpOverTheShellAndTheScreenComesBack) {
  Install();
  ColouredLines();
  // Taken before the alarm is stored: the first check comes soon after
  // installation and would otherwise race with it.
  auto before = session_->Cells();
  int column = session_->CursorColumn(), row = session_->CursorRow();
  StoreFromOutside("01/01/90 00:00", "Time for tea");

  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  ExpectPopup("Time for tea", 34, 4, 1);  // blue box and text, red prompt (ANSI numbers)
  EXPECT_FALSE(session_->CursorVisible());

  session_->SendText("q");  // used up by the pop-up
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
  ASSERT_TRUE(session_->WaitStable(milliseconds(200)));
  std::string where;
  EXPECT_TRUE(SameCells(before, session_->Cells(), where)) << where << "\n"
                                                           << session_->ScreenText();
  EXPECT_EQ(session_->CursorColumn(), column);
  EXPECT_EQ(session_->CursorRow(), row);
  EXPECT_TRUE(session_->CursorVisible());
  // The key did not reach the shell; typing goes on as before.
  Type("echo after");
  ASSERT_TRUE(session_->WaitForText("after\n[qbx]"));
  EXPECT_EQ(session_->ScreenText().find("qecho"), std::string::npos);
  EXPECT_EQ(LoadDueTime(Table()->Slots[0]), 0u);
}

TEST_F(ChimeboxE2e, PopupOverAFullScreenProgramRestoresItExactly) {
  Install();
  {
    std::ofstream text(dir_ + "/notes.txt");
    for (int i = 0; i < 200; ++i) text << "Note number " << i << " with some text\n";
  }
  Type("less notes.txt");
  ASSERT_TRUE(session_->WaitForText("Note number 23"));
  ASSERT_TRUE(session_->WaitStable(milliseconds(300)));
  ASSERT_TRUE(session_->AlternateScreen());
  auto before = session_->Cells();
  int column = session_->CursorColumn(), row = session_->CursorRow();

  StoreFromOutside("01/01/90 00:00", "Over less");
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  ExpectPopup("Over less", 35, 4, 1);
  session_->SendKeys({"Down"});  // an escape sequence, used up whole
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
  ASSERT_TRUE(session_->WaitStable(milliseconds(300)));
  std::string where;
  EXPECT_TRUE(SameCells(before, session_->Cells(), where)) << where << "\n"
                                                           << session_->ScreenText();
  EXPECT_EQ(session_->CursorColumn(), column);
  EXPECT_EQ(session_->CursorRow(), row);
  EXPECT_TRUE(session_->Row(1).starts_with("Note number 0 ")) << "less did not scroll";

  // less still works: its keys arrive.
  session_->SendKeys({"Down"});
  ASSERT_TRUE(session_->WaitForText("Note number 24"));
  session_->SendText("q");
  ASSERT_TRUE(session_->WaitForText("[qbx]"));
}

TEST_F(ChimeboxE2e, TwoDueAlarmsPopUpOneAfterTheOther) {
  Install();
  StoreFromOutside("01/01/90 00:00", "First alarm");
  StoreFromOutside("01/01/90 00:01", "");
  ASSERT_TRUE(session_->WaitForText("First alarm", kPopupWait)) << session_->ScreenText();
  ExpectPopup("First alarm", 34, 4, 1);
  session_->SendKeys({"Enter"});
  // The second, with an empty message: an empty box line and the prompt.
  ASSERT_TRUE(session_->WaitForTextGone("First alarm", milliseconds(3000)));
  ASSERT_TRUE(session_->WaitForText(kPrompt, milliseconds(3000))) << session_->ScreenText();
  EXPECT_EQ(session_->Row(24), "│" + std::string(78, ' ') + "│");
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
  Type("echo done");
  ASSERT_TRUE(session_->WaitForText("done\n[qbx]")) << session_->ScreenText();
}

TEST_F(ChimeboxE2e, AMonochromeTerminalShowsBlackOnGrey) {
  Install(80, 25, true);
  std::string sixty = "A message of sixty characters starts at column ten, exactly!";
  ASSERT_EQ(sixty.size(), 60u);
  Type(std::string(kChimeset) + " 01/01/90 00:00 '" + sixty + "'");  // from inside the session
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  ExpectPopup(sixty, 10, 0, 0);
  EXPECT_EQ(session_->Cells()[23][10].glyph, "A");
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
}

TEST_F(ChimeboxE2e, ASmallTerminalBeepsAndShowsTheAlarmOnceEnlarged) {
  Install(80, 24);
  StoreFromOutside("01/01/90 00:00", "Bigger please");
  AlarmTable* table = Table();
  ASSERT_NE(table, nullptr);
  auto deadline = std::chrono::steady_clock::now() + kPopupWait;
  while (LoadDueTime(table->Slots[0]) != AlarmPending &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_EQ(LoadDueTime(table->Slots[0]), AlarmPending);
  EXPECT_EQ(session_->ScreenText().find(kPrompt), std::string::npos);
  // The beep follows the mark, and the terminal takes its time to note it.
  deadline = std::chrono::steady_clock::now() + milliseconds(3000);
  while (!session_->BellRang() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_TRUE(session_->BellRang()) << "the pending beep";

  session_->Resize(80, 25);
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  ExpectPopup("Bigger please", 33, 4, 1);
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
  EXPECT_EQ(LoadDueTime(table->Slots[0]), 0u);
}

// The terminal shrinks under a pop-up: no box wraps across the small
// screen, the alarm waits as on any small screen; grown back, the screen is
// the shell's again, exactly, and the alarm pops up once more over it.
TEST_F(ChimeboxE2e, AResizeDuringAPopupRedrawsTheScreenAndKeepsTheAlarm) {
  Install();
  ColouredLines();
  auto before = session_->Cells();
  int column = session_->CursorColumn(), row = session_->CursorRow();
  StoreFromOutside("01/01/90 00:00", "Resize me");
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();

  session_->Resize(60, 20);
  AlarmTable* table = Table();
  ASSERT_NE(table, nullptr);
  auto deadline = std::chrono::steady_clock::now() + milliseconds(5000);
  while (LoadDueTime(table->Slots[0]) != AlarmPending &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(LoadDueTime(table->Slots[0]), AlarmPending);
  ASSERT_TRUE(session_->WaitStable(milliseconds(300)));
  const std::string small = session_->ScreenText();
  EXPECT_EQ(small.find("Press any"), std::string::npos) << small;
  EXPECT_EQ(small.find("Resize me"), std::string::npos) << small;
  EXPECT_EQ(small.find("\u250c"), std::string::npos) << small;

  session_->Resize(80, 25);
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  ExpectPopup("Resize me", 35, 4, 1);
  auto shown = session_->Cells();
  shown.resize(22);
  auto above = before;
  above.resize(22);
  std::string where;
  EXPECT_TRUE(SameCells(above, shown, where)) << where << "\n" << session_->ScreenText();

  session_->SendText("q");
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
  ASSERT_TRUE(session_->WaitStable(milliseconds(200)));
  EXPECT_TRUE(SameCells(before, session_->Cells(), where)) << where << "\n"
                                                           << session_->ScreenText();
  EXPECT_EQ(session_->CursorColumn(), column);
  EXPECT_EQ(session_->CursorRow(), row);
  EXPECT_EQ(LoadDueTime(table->Slots[0]), 0u);
  Type("echo after");
  ASSERT_TRUE(session_->WaitForText("after\n[qbx]"));
}

TEST_F(ChimeboxE2e, RemovalStopsTheClockAndTheSessionGoesOn) {
  Install();
  Type(std::string(kChimebox) + " -r; echo rc=$?");
  ASSERT_TRUE(session_->WaitForText("CHIMEBOX has been removed from memory.\nrc=0"))
      << session_->ScreenText();
  auto deadline = std::chrono::steady_clock::now() + milliseconds(3000);
  while (Table() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(Table(), nullptr);
  EXPECT_NE(access(ObjectPath("QBAC").c_str(), F_OK), 0) << "memory released";
  Type(std::string(kChimebox) + " -R; echo rc=$?");
  ASSERT_TRUE(session_->WaitForText("Error - CHIMEBOX not loaded - can not remove\nrc=2"))
      << session_->ScreenText();
  // chimeset now only prints its number.
  auto [code, out] = RunCommand(std::string(kChimeset) + " 01/02/91 10:30 Meeting");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "665404200\n");
  Type("echo still here");
  ASSERT_TRUE(session_->WaitForText("still here\n[qbx]"));
  Type("exit");
  ASSERT_TRUE(session_->WaitForExit());
  EXPECT_EQ(session_->ExitCode(), 0);
}

TEST_F(ChimeboxE2e, RemovalWaitsWhileAnotherResidentHookedAfterIt) {
  Install();
  pid_t other = StartChild([] {
    std::uint16_t segment = 0;
    std::uint8_t* image = nullptr;
    return kit::MakeResidentMemory(kit::SignatureRecord("QBTS", 1), segment, image) ==
               kit::ResidentMemory::kMade &&
           kit::SetVector(kit::kKeyboardVector, 0x0200);
  });
  Type(std::string(kChimebox) + " -R");
  ASSERT_TRUE(session_->WaitForText("CHIMEBOX has been removed from memory."));
  std::this_thread::sleep_for(milliseconds(2000));
  ASSERT_NE(Table(), nullptr) << "stays while its hook is not first";
  StoreFromOutside("01/01/90 00:00", "Still ticking");
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));

  StopChild(other);
  auto deadline = std::chrono::steady_clock::now() + milliseconds(3000);
  while (Table() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(Table(), nullptr);
}

// Whatever a writer leaves in the table, the resident reads and writes
// only inside it, and a message cannot reach the terminal as a sequence.
TEST_F(ChimeboxE2e, AWriterCannotMakeTheResidentReachOutsideItsTable) {
  Install();
  Type("echo before");
  ASSERT_TRUE(session_->WaitForText("before\n[qbx]"));
  AlarmTable* table = Table();
  ASSERT_NE(table, nullptr);
  table->SlotCount = 0xFFFF;
  std::memset(table->Slots[0].Message, 'x', sizeof table->Slots[0].Message);  // no NUL
  std::memcpy(table->Slots[0].Message, "\x1b[2J", 4);
  StoreDueTime(table->Slots[0], AlarmPending);
  ASSERT_TRUE(session_->WaitForText(kPrompt, kPopupWait)) << session_->ScreenText();
  EXPECT_NE(session_->Row(24).find("←[2J" + std::string(57, 'x') + " "), std::string::npos)
      << session_->Row(24);
  EXPECT_NE(session_->ScreenText().find("before"), std::string::npos)
      << "the screen was not cleared";
  session_->SendKeys({"Enter"});
  ASSERT_TRUE(session_->WaitForTextGone(kPrompt));
  StoreFromOutside("01/01/90 00:00", "Still well");  // and a writer stops at slot 20
  ASSERT_TRUE(session_->WaitForText("Still well", kPopupWait)) << session_->ScreenText();
  session_->SendKeys({"Enter"});
  Type("echo alive");
  ASSERT_TRUE(session_->WaitForText("alive\n[qbx]"));
}

// Without a terminal or a resident copy there is no session to start.
TEST_F(ChimeboxE2e, CommandLineCasesOutsideASession) {
  auto [code, out] = RunCommand(std::string(kChimebox) + " -R < /dev/null");
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out, "Error - CHIMEBOX not loaded - can not remove\n");
  std::tie(code, out) = RunCommand(std::string(kChimebox) + " < /dev/null");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_EQ(Table(), nullptr);
  std::tie(code, out) = RunCommand(std::string(kChimeset) + " 01/02/91 10:30 Meeting");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "665404200\n");
}

}  // namespace
}  // namespace chime
