// The terminal console in a real terminal: key_echo under tmux, with the
// escape sequences tmux really sends for each key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

// A row of key_echo's box: a corner, 38 times fill, a corner.
std::string BoxRow(char left, char fill, char right) {
  // The corners and 38 fill characters make 40 bytes, the length the tests cut from RowCp437
  // before comparing.
  std::string row(1, left);
  row.append(38, fill);
  row.push_back(right);
  return row;
}

// Each test runs key_echo in a tmux session of its own, with a scratch directory as working
// directory. The program is watched from outside in two ways: by its screen, and by the record
// file whose path Start hands over in KEY_ECHO_RECORD and which Record reads back after the end.
class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    record_ = dir_ + "/record";
  }
  void TearDown() override { session_.reset(); }

  // Comes back once the title is on the screen, so that keys sent next meet a running program.
  // NO_COLOR is unset by default, since a value inherited from the tester's environment would turn
  // the expected colours off.
  void Start(std::vector<std::pair<std::string, std::string>> env = {},
             std::vector<std::string> unset = {"NO_COLOR"}) {
    env.emplace_back("KEY_ECHO_RECORD", record_);
    session_ = std::make_unique<TmuxSession>(TmuxOptions{.command = {KEY_ECHO_PATH},
                                                         .workingDirectory = dir_,
                                                         .environment = env,
                                                         .unset = std::move(unset)});
    ASSERT_TRUE(session_->WaitForText("Key echo")) << session_->ScreenText();
  }

  // Gives the exit code and error location, such as "255 0000:0000", or an empty string while the
  // file is missing or empty; the hang-up test polls for that change.
  std::string Record() {
    std::ifstream in(record_);
    std::string line;
    std::getline(in, line);
    return line;
  }

  // Row 25 begins with "pid " and the number follows. Wait for that text before calling: substr(4)
  // throws on a shorter row, and atoi gives 0 when no number is there.
  pid_t ProgramPid() { return std::atoi(session_->Row(25).substr(4).c_str()); }

  ScratchDirectory scratch_{"qbx-term"};
  std::string dir_ = scratch_.string();
  std::string record_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(TerminalConsoleTest, DrawsCodePage437AndColours) {
  Start();
  TmuxSession& s = *session_;
  EXPECT_EQ(s.RowCp437(1).substr(0, 40), BoxRow('\xDA', '\xC4', '\xBF'));
  std::string row3 = "│ ░▒▓█ café ☺♥⌂";
  // The text so far fills 15 columns; 24 blanks and the closing bar bring it to the box's 40. The
  // count is in columns, not bytes, as the row is UTF-8.
  row3.append(24, ' ');
  row3 += "│";
  EXPECT_EQ(s.Row(3), row3);
  EXPECT_EQ(s.RowCp437(5).substr(0, 40), BoxRow('\xC0', '\xC4', '\xD9'));

  auto cells = s.Cells();
  // Colours here are the terminal's numbers, where red is 1 and blue is 4, so bits 0 and 2 change
  // places against the BIOS: yellow, 0Eh = 8+4+2, becomes 8+2+1 = 11. Columns and rows count from
  // 1, the cells from 0.
  struct Expect {
    int column, row, fg, bg;
    bool bold, blink;
  } expected[] = {
      {1, 1, 11, 4, false, false},   // 1Eh: yellow on blue (BIOS 1 is blue)
      {3, 2, 15, 1, false, false},   // 4Fh: bright white on red (BIOS 4 is red)
      {3, 3, 10, 4, false, false},   // 1Ah: bright green on blue
      {3, 4, 11, 0, false, true},    // 8Eh: blinking yellow on black
      {60, 20, 7, 0, false, false},  // 07h
  };
  for (const auto& e : expected) {
    const TerminalCell& c = cells[e.row - 1][e.column - 1];
    EXPECT_EQ(c.fg, e.fg) << e.column << "," << e.row;
    EXPECT_EQ(c.bg, e.bg) << e.column << "," << e.row;
    EXPECT_EQ(c.bold, e.bold) << e.column << "," << e.row;
    EXPECT_EQ(c.blink, e.blink) << e.column << "," << e.row;
  }
  // AttrAt goes the other way, from the terminal's colours to the attribute byte that was drawn.
  EXPECT_EQ(s.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(s.AttrAt(3, 2), 0x4F);
  EXPECT_EQ(s.AttrAt(3, 4), 0x8E);
  EXPECT_EQ(s.AttrAt(80, 25), 0x07);
  EXPECT_TRUE(s.AlternateScreen());
}

// Attribute bytes read back from the terminal's colours, on a terminal of
// 16 colours, one of 8 (bright as bold, 07h as the terminal's default pair)
// and monochrome ones (no colours: bright as bold, nothing else).
TEST_F(TerminalConsoleTest, VideoModeAndAttributesFollowTheTerminal) {
  // The last four fields are the attribute bytes expected at four cells. In mode 7 a byte keeps
  // only its bright and blink bits over plain white on black: 1Eh reads back as 0Fh, and 8Eh as
  // 8Fh.
  struct Case {
    std::string term;
    bool noColor;
    std::string mode;
    std::uint8_t frame, title, blink, plain;
  } cases[] = {
      {kTerm, false, "mode 3", 0x1E, 0x4F, 0x8E, 0x07},
      {"xterm", false, "mode 3", 0x1E, 0x4F, 0x8E, 0x07},
      {kTerm, true, "mode 7", 0x0F, 0x0F, 0x8F, 0x07},
      {"vt100", false, "mode 7", 0x0F, 0x0F, 0x8F, 0x07},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> env{{"TERM", c.term}};
    if (c.noColor) env.emplace_back("NO_COLOR", "1");
    // The case that sets NO_COLOR passes an empty list, because Start's default would ask for the
    // same variable to be unset.
    Start(env, c.noColor ? std::vector<std::string>{} : std::vector<std::string>{"NO_COLOR"});
    TmuxSession& s = *session_;
    std::string what = c.term + (c.noColor ? " NO_COLOR" : "");
    EXPECT_EQ(s.Row(24), c.mode) << what;
    EXPECT_EQ(s.AttrAt(1, 1), c.frame) << what;
    EXPECT_EQ(s.AttrAt(3, 2), c.title) << what;
    EXPECT_EQ(s.AttrAt(3, 4), c.blink) << what;
    EXPECT_EQ(s.AttrAt(60, 20), c.plain) << what;
    EXPECT_EQ(s.RowCp437(1).substr(0, 40), BoxRow('\xDA', '\xC4', '\xBF')) << what;
    s.SendKeys({"Escape"});
    EXPECT_TRUE(s.WaitForExit()) << what;
    EXPECT_TRUE(s.TerminalRestored()) << what;
    session_.reset();
  }
}

// tmux's own sequences for each key, as the pane's program receives them.
TEST_F(TerminalConsoleTest, KeysArriveInBiosForm) {
  Start();
  TmuxSession& s = *session_;
  // "0 n" is an extended key, a zero followed by scan code n, so F1 is "0 59"; a single number is
  // a character code, so C-a is "1".
  struct Case {
    std::string key;
    std::string bios;
  } cases[] = {
      {"F1", "0 59"},       {"F2", "0 60"},      {"F3", "0 61"},     {"F5", "0 63"},
      {"F10", "0 68"},      {"S-F3", "0 86"},    {"S-F10", "0 93"},  {"C-F1", "0 94"},
      {"C-F10", "0 103"},   {"M-F2", "0 105"},   {"M-F10", "0 113"}, {"C-Left", "0 115"},
      {"C-Right", "0 116"}, {"C-Home", "0 119"}, {"C-End", "0 117"}, {"C-PPage", "0 132"},
      {"C-NPage", "0 118"}, {"Up", "0 72"},      {"Down", "0 80"},   {"Left", "0 75"},
      {"Right", "0 77"},    {"Home", "0 71"},    {"End", "0 79"},    {"PPage", "0 73"},
      {"NPage", "0 81"},    {"IC", "0 82"},      {"DC", "0 83"},     {"M-x", "0 45"},
      {"M-a", "0 30"},      {"C-a", "1"},        {"C-z", "26"},      {"C-s", "19"},
      {"C-c", "3"},         {"BSpace", "8"},     {"Tab", "9"},       {"Enter", "13"},
      {"BTab", "0 15"},     {"a", "97"},
  };
  // key_echo numbers the keys it receives. Waiting for the exact number catches a lost key, and
  // also one sequence that was read as several keys.
  int count = 0;
  for (const auto& c : cases) {
    s.SendKeys({c.key});
    std::string want = "key " + c.bios + " #" + std::to_string(++count);
    ASSERT_TRUE(s.WaitForText(want, std::chrono::milliseconds(3000)))
        << c.key << " wanted " << want << "\n"
        << s.ScreenText();
  }
  // Two bytes of UTF-8 must arrive as one key, 130, which is é in code page 437.
  s.SendText("é");
  ASSERT_TRUE(s.WaitForText("key 130 #" + std::to_string(++count))) << s.ScreenText();
  // Other terminals' forms, written to the terminal as they stand.
  s.SendBytes("\x1b[11~");
  ASSERT_TRUE(s.WaitForText("key 0 59 #" + std::to_string(++count))) << s.ScreenText();
  // The Linux console's form of F2, which must give the same "0 60" as tmux's own.
  s.SendBytes("\x1b[[B");
  ASSERT_TRUE(s.WaitForText("key 0 60 #" + std::to_string(++count))) << s.ScreenText();
  // Keys the BIOS did not deliver come to nothing, then Esc alone is Esc.
  s.SendKeys({"C-Up", "F11", "Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(Record(), "0 0000:0000");
}

TEST_F(TerminalConsoleTest, CursorShapes) {
  Start();
  TmuxSession& s = *session_;
  s.SendText("H");
  ASSERT_TRUE(s.WaitForText("key 72 #1"));
  // The key's text alone does not settle the cursor's state, so the cursor is read once the screen
  // has stopped changing.
  ASSERT_TRUE(s.WaitStable());
  EXPECT_FALSE(s.CursorVisible());
  s.SendText("N");
  ASSERT_TRUE(s.WaitForText("key 78 #2"));
  ASSERT_TRUE(s.WaitStable());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 10);
}

TEST_F(TerminalConsoleTest, ToneRingsTheBell) {
  Start();
  TmuxSession& s = *session_;
  // Checked before the key is sent, so that a bell found later can only come from it.
  EXPECT_FALSE(s.BellRang());
  s.SendText("B");
  ASSERT_TRUE(s.WaitForText("key 66 #1"));
  EXPECT_TRUE(s.BellRang());
}

TEST_F(TerminalConsoleTest, SmallTerminalShowsANoticeUntilResized) {
  Start();
  TmuxSession& s = *session_;
  s.Resize(60, 20);
  ASSERT_TRUE(s.WaitForText("Please enlarge the terminal to 80 x 25 (it is 60 x 20)."))
      << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Key echo"), std::string::npos);
  // A key typed on a screen nobody sees is dropped, with a beep.
  s.SendText("q");
  // Polls for at most 3 seconds, 300 times 10 ms.
  for (int i = 0; i < 300 && !s.BellRang(); ++i) usleep(10000);
  EXPECT_TRUE(s.BellRang());
  s.Resize(100, 30);
  ASSERT_TRUE(s.WaitForText("Key echo")) << s.ScreenText();
  EXPECT_EQ(s.RowCp437(1).substr(0, 40), BoxRow('\xDA', '\xC4', '\xBF'));
  EXPECT_EQ(s.ScreenText().find("Please enlarge"), std::string::npos);
  // 113 is the code of 'q': the dropped key must not turn up late, and the "#1" given to 'r' below
  // shows that it was not counted either.
  EXPECT_EQ(s.ScreenText().find("key 113"), std::string::npos) << s.ScreenText();
  s.SendText("r");  // shown again: keys arrive again
  ASSERT_TRUE(s.WaitForText("key 114 #1")) << s.ScreenText();
}

// Long work that waits for no key still shows its progress as it goes.
TEST_F(TerminalConsoleTest, WorkWithoutKeyWaitsReachesTheTerminalWhileItRuns) {
  Start();
  TmuxSession& s = *session_;
  s.SendText("W");
  // A set keeps each progress row once, so two entries mean that the screen changed during the
  // work; a row seen in several polls counts once. The loop gives up after 400 polls of 20 ms,
  // about 8 seconds.
  std::set<std::string> seen;
  for (int i = 0; i < 400; ++i) {
    const std::string row = s.Row(12);
    if (row.starts_with("work done")) break;
    if (row.starts_with("work step")) seen.insert(row);
    usleep(20000);
  }
  EXPECT_TRUE(s.WaitForText("work done"));
  EXPECT_GE(seen.size(), 2u) << "progress seen while the work ran";
}

// Refused before the terminal is touched, with one clear line.
TEST_F(TerminalConsoleTest, TerminalsThatCannotShowTheScreenAreRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    // Start is of no use here, as it waits for a title that a refused terminal never shows.
    session_ = std::make_unique<TmuxSession>(TmuxOptions{
        .command = {KEY_ECHO_PATH}, .workingDirectory = dir_, .environment = {{"TERM", term}}});
    ASSERT_TRUE(session_->WaitForExit()) << term;
    EXPECT_EQ(session_->ExitCode(), 1) << term;
    EXPECT_EQ(session_->Stderr(), std::string("key_echo: cannot use the terminal: terminal type ") +
                                      term +
                                      " is unknown or cannot place the cursor; set TERM to this "
                                      "terminal's type\n");
    EXPECT_TRUE(session_->TerminalRestored()) << term;
    session_.reset();
  }
}

TEST_F(TerminalConsoleTest, TerminationSignalEndsInOrder) {
  Start();
  TmuxSession& s = *session_;
  ASSERT_TRUE(s.WaitForText("pid "));
  pid_t pid = ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);  // while it waits for a key
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  // 255 is the program's own code for a stop request; death by the signal itself would read as 128
  // + 15 = 143.
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_EQ(Record(), "255 0000:0000");
  EXPECT_TRUE(s.TerminalRestored());
}

TEST_F(TerminalConsoleTest, HangUpEndsInOrder) {
  Start();
  TmuxSession& s = *session_;
  ASSERT_TRUE(s.WaitForText("pid "));
  // Read while the pane still exists, since the screen that shows the number goes with it.
  pid_t pid = ProgramPid();
  ASSERT_TRUE(s.Tmux({"kill-pane", "-t", "qbx:0.0"}));  // the terminal goes away
  for (int i = 0; i < 500 && Record().empty(); ++i) usleep(10000);
  // The record may be written before the process is gone, so its end is awaited separately. Signal
  // 0 sends nothing and only asks whether the process exists.
  for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) usleep(10000);
  EXPECT_NE(kill(pid, 0), 0) << "the program is still running";
  EXPECT_EQ(Record(), "255 0000:0000");
}

TEST_F(TerminalConsoleTest, InvalidMemoryAccessIsRunError216) {
  Start();
  TmuxSession& s = *session_;
  s.SendText("S");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 216) << s.Stderr();
  std::string record = Record();
  EXPECT_EQ(record.substr(0, 4), "216 ");
  // A location of zeros would mean that the address of the fault was lost.
  EXPECT_NE(record, "216 0000:0000");
  EXPECT_TRUE(s.TerminalRestored());
  // No exit procedure handled it: the run-time system reports it.
  EXPECT_EQ(s.Stderr(), "Runtime error 216 at " + record.substr(4) + ".\n");
}

TEST_F(TerminalConsoleTest, AnotherProgramGetsTheTerminalAndGivesItBack) {
  {
    // The inner block closes the stream, so the script is completely written and no longer open
    // for writing when key_echo runs it.
    std::ofstream script(dir_ + "/edit");
    // The read holds the terminal until the test sends Enter, and the unusual exit code 4 can be
    // recognised in "exec 0 exit 4" below.
    script << "#!/bin/sh\nprintf 'editing %s\\n' \"$1\"\nread x\nexit 4\n";
  }
  fs::permissions(dir_ + "/edit", fs::perms::owner_all);
  // The names are given in DOS form: EDIT.EXE must lead to the script called edit, and the file's
  // name must reach the script as a host path.
  Start({{"KEY_ECHO_EDITOR", DosNameOf(dir_) + "\\EDIT.EXE"},
         {"KEY_ECHO_FILE", DosNameOf(dir_) + "\\NOTES.CNP"}});
  TmuxSession& s = *session_;
  s.SendText("E");
  ASSERT_TRUE(s.WaitForText("editing " + dir_ + "/NOTES.CNP")) << s.ScreenText();
  // The other program runs on the normal screen; key_echo's alternate screen must come back, fully
  // redrawn, after it ends.
  EXPECT_FALSE(s.AlternateScreen());
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("exec 0 exit 4")) << s.ScreenText();
  EXPECT_TRUE(s.AlternateScreen());
  EXPECT_EQ(s.RowCp437(1).substr(0, 40), BoxRow('\xDA', '\xC4', '\xBF'));
  EXPECT_EQ(s.ScreenText().find("editing"), std::string::npos);
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.TerminalRestored());
}

TEST(TerminalSession, RefusesWithoutATerminal) {
  ScratchDirectory scratch("qbx-notty");
  std::string err = scratch.string() + "/stderr";
  // Standard input and output are /dev/null, not terminals, and only the error text is kept.
  // system returns a wait status, which is why the exit code is taken out with WEXITSTATUS.
  int rc = std::system((std::string(KEY_ECHO_PATH) + " </dev/null >/dev/null 2>" + err).c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "key_echo: needs a terminal (standard input and output must be a tty)\n");
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
}

}  // namespace
}  // namespace platform::testing
