// The real calendar program in a real terminal under tmux, its date set
// with faketime.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "calendar/calendar_lines.h"
#include "common/tests/error_log_line.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/tmux_session.h"

namespace calendar {
namespace {

using platform::testing::TmuxOptions;
using platform::testing::TmuxSession;

// Each test has its own scratch directory as the program's working directory, so calendar files
// and logs do not carry over between tests. An ASSERT in a helper leaves only that helper; the
// test itself runs on.
class CalendarEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
  }

  // Starts the calendar at 10:00 on date ("2026-02-10") in the scratch
  // directory.
  std::unique_ptr<TmuxSession> Start(const std::string& date,
                                     std::vector<std::pair<std::string, std::string>> env = {}) {
    // The sanitizer runtime does not come first once faketime is preloaded.
    env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    return std::make_unique<TmuxSession>(
        TmuxOptions{.command = {"faketime", date + " 10:00:00", QBX_CALENDAR_PATH},
                    .workingDirectory = dir_.string(),
                    .environment = std::move(env),
                    .unset = {"NO_COLOR"}});
  }

  // A missing file reads as an empty string, so a test can poll a file that the program has yet to
  // create.
  std::string FileBytes(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // The expected bytes come from FillCalendarLines itself, so a wrong date in it would not show up
  // here.
  static std::string PeriodBytes(int firstYear) {
    CalendarLineArray lines;
    FillCalendarLines(firstYear, lines);
    return std::string(reinterpret_cast<const char*>(lines.data()), sizeof lines);
  }

  // The line of the period from firstYear as the window shows it: 71
  // characters (a week row ends in a blank).
  static std::string Shown(int firstYear, int n) {
    CalendarLineArray lines;
    FillCalendarLines(firstYear, lines);
    std::string text = lines[n - 1].str();
    // A week row is stored with 70 characters, 4 for the name, 60 for the cells and 6 for the
    // gaps; the window shows one blank more.
    text.resize(kLineWidth, ' ');
    return text;
  }

  // Window row r (1-18) of the terminal, the 71 characters of a line.
  static std::string ViewRow(TmuxSession& s, int r) { return s.RowCp437(3 + r).substr(4, 71); }

  static void ExpectView(TmuxSession& s, int firstYear, int top) {
    for (int r = 1; r <= 18; ++r) {
      ASSERT_EQ(ViewRow(s, r), Shown(firstYear, top + r)) << "row " << r << "\n" << s.ScreenText();
    }
  }

  // Waits until the keys sent so far are done: a refusal's message shows
  // during its beep, before the lines are written again.
  static void Settle(TmuxSession& s) {
    ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(600))) << s.ScreenText();
  }

  static void EndWithEsc(TmuxSession& s) {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }

  platform::testing::ScratchDirectory scratch_{"calendar-e2e"};
  // Initialised from scratch_, so it must stay declared after it.
  std::filesystem::path dir_ = scratch_.path();
};

TEST_F(CalendarEndToEndTest, OpensOnTheQuarterOfTheMonth) {
  const struct {
    const char* date;
    int firstYear;
    int top;
  } cases[] = {{"2026-02-10", 2025, 27}, {"2030-06-10", 2029, 36}, {"2026-12-10", 2025, 45}};
  // The runs share one directory: the December run finds the 2026 file that the February run
  // built.
  for (const auto& c : cases) {
    auto s = Start(c.date);
    ASSERT_TRUE(s->WaitForText("Press F1 for commands")) << s->ScreenText();
    ExpectView(*s, c.firstYear, c.top);
    EndWithEsc(*s);
  }
  EXPECT_EQ(FileBytes("2026.CAL"), PeriodBytes(2025));
  EXPECT_EQ(FileBytes("2030.CAL"), PeriodBytes(2029));
}

// The Linux console has no alternate screen: what the program restores on
// Esc is what the user is left with, not the calendar.
TEST_F(CalendarEndToEndTest, EscRestoresTheScreenOnATerminalWithoutAnAlternateScreen) {
  auto s = Start("2026-02-10", {{"TERM", "linux"}});
  ASSERT_TRUE(s->WaitForText("Press F1 for commands")) << s->ScreenText();
  EndWithEsc(*s);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(s->Row(row), "") << s->ScreenText();
}

TEST_F(CalendarEndToEndTest, ScrollsToBothEndsAndRefusesBeyond) {
  auto s = Start("2026-02-10");
  ASSERT_TRUE(s->WaitForText("Press F1 for commands"));
  for (int i = 0; i < 11; ++i) s->SendKeys({"NPage"});
  ASSERT_TRUE(s->WaitForText("End of Calendar")) << s->ScreenText();
  Settle(*s);
  ExpectView(*s, 2025, 122);
  s->SendKeys({"Up"});
  ASSERT_TRUE(s->WaitForTextGone("End of Calendar"));
  ExpectView(*s, 2025, 121);
  // The step from 121 to 122 is still a legal move; only the next Down is refused.
  s->SendKeys({"Down"});
  Settle(*s);
  EXPECT_EQ(s->Row(25), " Press F1 for commands") << "no message on the step to the end";
  ExpectView(*s, 2025, 122);
  s->SendKeys({"Down"});
  ASSERT_TRUE(s->WaitForText("End of Calendar"));
  Settle(*s);
  ExpectView(*s, 2025, 122);

  // From 122, thirteen pages lead to 5; the fourteenth stops at 0 with the message.
  for (int i = 0; i < 14; ++i) s->SendKeys({"PPage"});
  ASSERT_TRUE(s->WaitForText("Beginning of Calendar")) << s->ScreenText();
  Settle(*s);
  ExpectView(*s, 2025, 0);
  s->SendKeys({"Down"});
  ASSERT_TRUE(s->WaitForTextGone("Beginning of Calendar"));
  s->SendKeys({"Up"});
  // The first Up returns from 1 to 0; this one is refused.
  s->SendKeys({"Up"});
  ASSERT_TRUE(s->WaitForText("Beginning of Calendar"));
  Settle(*s);
  ExpectView(*s, 2025, 0);
  EndWithEsc(*s);
}

TEST_F(CalendarEndToEndTest, F2PrintsTheViewAfterAnEmptyLine) {
  const std::string lpt1 = (dir_ / "lpt1.txt").string();
  auto s = Start("2026-06-10", {{"QBX_LPT1", lpt1}});
  ASSERT_TRUE(s->WaitForText("Press F1 for commands"));
  s->SendKeys({"Down", "F2"});
  CalendarLineArray lines;
  FillCalendarLines(2025, lines);
  std::string expected = "\n";  // the printer probe
  for (int n = 38; n <= 55; ++n) expected += lines[n - 1].str() + "\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The program prints in its own process, so the test polls until the size is reached; the
  // deadline lets a short printout fail in the comparison below instead of hanging.
  while (FileBytes("lpt1.txt").size() < expected.size() &&
         std::chrono::steady_clock::now() < deadline) {
    s->WaitStable(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(FileBytes("lpt1.txt"), expected);
  Settle(*s);
  ExpectView(*s, 2025, 37);
  EndWithEsc(*s);
}

TEST_F(CalendarEndToEndTest, APrinterThatDoesNotRespondIsToldAndTheViewStays) {
  // The directory "missing" does not exist, so the printer file cannot be created and the probe
  // fails.
  auto s = Start("2026-06-10", {{"QBX_LPT1", (dir_ / "missing" / "lpt1.txt").string()}});
  ASSERT_TRUE(s->WaitForText("Press F1 for commands"));
  s->SendKeys({"F2"});
  ASSERT_TRUE(s->WaitForText("Printer is not responding")) << s->ScreenText();
  ExpectView(*s, 2025, 36);
  ASSERT_TRUE(s->WaitForTextGone("Printer is not responding"));
  s->SendKeys({"Down"});
  Settle(*s);
  ExpectView(*s, 2025, 37);
  EndWithEsc(*s);
}

TEST_F(CalendarEndToEndTest, TheFirstOfJanuaryBuildsTheFileAgain) {
  // A complete file with the wrong years shows whether the program read it or built a new one.
  const std::string stale = PeriodBytes(1991);
  WriteFile("2026.CAL", stale);
  {
    // The scope ends the first session before the second one starts in the same directory.
    auto s = Start("2026-01-02");
    ASSERT_TRUE(s->WaitForText("Press F1 for commands"));
    ExpectView(*s, 1991, 27);  // the stored lines, as they stand
    EndWithEsc(*s);
  }
  EXPECT_EQ(FileBytes("2026.CAL"), stale);

  // The year is the same and the file exists, so only the date of 1 January can cause the new
  // build.
  auto s = Start("2026-01-01");
  ASSERT_TRUE(s->WaitForText("Press F1 for commands"));
  ExpectView(*s, 2025, 27);
  EndWithEsc(*s);
  EXPECT_EQ(FileBytes("2026.CAL"), PeriodBytes(2025));
}

TEST_F(CalendarEndToEndTest, AShortFileEndsTheProgramThroughTheErrorLog) {
  // 80 of the 10080 bytes are missing, which the read reports as run-time error 100.
  WriteFile("2026.CAL", PeriodBytes(2025).substr(0, 10000));
  auto s = Start("2026-03-10");
  ASSERT_TRUE(s->WaitForText("100: Fatal QBX Error")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForExit(std::chrono::milliseconds(15000)));
  EXPECT_EQ(s->ExitCode(), 1);
  EXPECT_TRUE(s->TerminalRestored());
  const std::string log = FileBytes("QBXERROR.ERR");
  EXPECT_TRUE(common::testing::IsErrorLogLine(log, 100, "Calendar")) << log;
  EXPECT_EQ(s->Stderr(), "") << "the fatal handler ends with a plain halt";
}

// The log's own failure ends the program with its DOS error and the
// run-time system's report.
TEST_F(CalendarEndToEndTest, AnErrorLogThatCannotBeWrittenEndsWithItsRunTimeReport) {
  WriteFile("2026.CAL", PeriodBytes(2025).substr(0, 10000));
  // A directory under the log's name makes opening the log for writing fail; the exit code is then
  // 5, DOS access denied, instead of the 1 of a logged error.
  std::filesystem::create_directory(dir_ / "QBXERROR.ERR");
  auto s = Start("2026-03-10");
  ASSERT_TRUE(s->WaitForExit(std::chrono::milliseconds(15000))) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 5);
  EXPECT_TRUE(s->TerminalRestored());
  EXPECT_TRUE(common::testing::IsRuntimeErrorReport(s->Stderr(), 5)) << s->Stderr();
}

}  // namespace
}  // namespace calendar
