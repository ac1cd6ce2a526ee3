// The calendar program run in-process on the memory console: start-up, the
// window and its colours, the key loop, help and the end.

#include "calendar/calendar_file.h"
#include "calendar/calendar_view.h"
#include "calendar/run_calendar.h"
#include "calendar/tests/calendar_fixture.h"
#include "common/key_codes.h"
#include "common/tests/error_log_line.h"
#include "common/text_utils.h"

namespace calendar {
namespace {

using common::KeyCode;
using testing::RecordingConsole;

using CalendarProgramTest = testing::CalendarTest;

TEST_F(CalendarProgramTest, OpensOnTheCurrentYearAtTheQuarterOfTheMonth) {
  const struct {
    int month;
    int firstLine;  // the line at the top of the window
  } cases[] = {{1, 28}, {2, 28}, {4, 28}, {5, 37}, {6, 37}, {8, 37}, {9, 46}, {12, 46}};
  for (const auto& c : cases) {
    StartOn(2026, c.month, 10);
    // No keys are scripted, so the run stops at the first wait for a key, with the opening view
    // still on the screen.
    RunUntilKeysRunOut();
    // TopLine counts the lines above the window, so the line in the first row is one more.
    EXPECT_EQ(TopLine + 1, c.firstLine) << "month " << c.month;
    ExpectView(c.firstLine - 1);
    EXPECT_EQ(MessageLine(), " Press F1 for commands");
    if (c.firstLine == 28) {
      EXPECT_EQ(ViewRow(1), " " + std::string(32, '-') + " 2026 " + std::string(32, '-'));
    }
  }
}

TEST_F(CalendarProgramTest, TheWindowHasItsShadowAndAnEmptyLastRow) {
  std::uint8_t* memory = platform::TextMemory();
  // Each cell is a character byte followed by its attribute byte, so the odd offsets are the
  // attributes. Painting them 0x1F beforehand shows afterwards which cells the window and its
  // shadow left alone.
  for (int i = 1; i < platform::kTextMemorySize; i += 2) memory[i] = 0x1F;
  StartOn(2026, 2, 10);
  RunUntilKeysRunOut();
  // The inside has 19 rows, 4 to 22, for 18 lines, so the last one stays blank.
  EXPECT_EQ(Text(4, 22, 74), std::string(74, ' '));
  EXPECT_EQ(Attr(40, 22), 0x3F);  // window text on the window background
  // The window ends at column 77 and row 23, so column 78 and row 24 are the nearest cells the
  // shadow can fall on.
  EXPECT_EQ(Attr(78, 4), 0x07);   // the shadow greys what it falls on
  EXPECT_EQ(Attr(6, 24), 0x07);
  EXPECT_EQ(Attr(78, 3), 0x1F) << "the shadow starts a row below the top";
  EXPECT_EQ(Attr(5, 24), 0x1F) << "and two columns right of the left edge";
}

// Attributes of one line of each kind, for the colour screen and for the
// monochrome colours ("/M" in any case, or a monochrome display).
TEST_F(CalendarProgramTest, LinesAreDrawnInTheirColours) {
  const struct {
    std::vector<std::string> args;
    std::uint8_t videoMode;
    // The high four bits are the background and the low four the foreground. The background goes
    // from 3 to 0 in monochrome, and workdays also change their foreground from 1 to 3.
    std::uint8_t heading, year, workdays, weekend;
    bool shadow;
  } cases[] = {
      {{}, 3, 0x3E, 0x35, 0x31, 0x34, true},          {{"/M"}, 3, 0x0E, 0x05, 0x03, 0x04, false},
      {{"/m"}, 3, 0x0E, 0x05, 0x03, 0x04, false},     {{}, 7, 0x0E, 0x05, 0x03, 0x04, false},
      {{"x", "/M"}, 3, 0x3E, 0x35, 0x31, 0x34, true},  // only the first argument counts
  };
  for (const auto& c : cases) {
    const std::string which = c.args.empty() ? "no argument" : c.args.front();
    platform::MemoryConsole& console = StartOn(2026, 2, 10);
    // Set before the run, because RunCalendar fills the colours once at its start. Mode 7 is the
    // monochrome text mode and gives the same colours as "/M".
    console.SetVideoMode(c.videoMode);
    RunUntilKeysRunOut(c.args);
    // Row 4: the banner; row 5: the January-April header; row 6: Monday;
    // row 11: Saturday.
    EXPECT_EQ(Attr(5, 4), c.heading) << which;
    // Column 75 is the last of the 71 a line takes from column 5, so the colour must reach the
    // full width.
    EXPECT_EQ(Attr(75, 4), c.heading) << which;
    // Columns 5 to 9 hold the blank and the four digits of the year; the month names after them
    // take the heading colour.
    for (int x = 5; x <= 9; ++x) EXPECT_EQ(Attr(x, 5), c.year) << which << " column " << x;
    EXPECT_EQ(Attr(10, 5), c.heading) << which;
    EXPECT_EQ(Attr(75, 5), c.heading) << which;
    // The blank and the weekday name fill columns 5 to 8, and the day cells start at column 9.
    for (int x = 5; x <= 8; ++x) EXPECT_EQ(Attr(x, 6), c.heading) << which << " column " << x;
    EXPECT_EQ(Attr(9, 6), c.workdays) << which;
    EXPECT_EQ(Attr(75, 6), c.workdays) << which;  // the blank behind the row
    EXPECT_EQ(Text(5, 11, 4), " Sat");
    EXPECT_EQ(Attr(8, 11), c.heading) << which;
    EXPECT_EQ(Attr(9, 11), c.weekend) << which;
    EXPECT_EQ(Attr(75, 11), c.weekend) << which;
    if (c.shadow) {
      EXPECT_EQ(Attr(79, 10), 0x07) << which;
    } else {
      // 218 is the upper left corner of a single-line frame in code page 437.
      EXPECT_EQ(Char(4, 3), 218) << which << ": a frame instead of the shadow";
      EXPECT_EQ(Attr(4, 3), 0x70) << which;
    }
  }
}

// Scroll is called directly, without a console, as its result depends on the top line and the key
// alone. A page that lands exactly on an end, such as 113 + 9 = 122, already brings the message,
// while a single line from 121 to 122 does not. A refused single line needs no redraw, but a page
// key asks for one even when the top line stays.
TEST_F(CalendarProgramTest, ScrollingStopsAtBothEnds) {
  const struct {
    std::uint16_t top;
    KeyCode key;
    std::uint16_t newTop;
    std::string_view message;
    bool redraw;
  } cases[] = {
      {27, common::kKeyDown, 28, "", true},
      {121, common::kKeyDown, 122, "", true},
      {122, common::kKeyDown, 122, kEndOfCalendar, false},
      {1, common::kKeyUp, 0, "", true},
      {0, common::kKeyUp, 0, kBeginningOfCalendar, false},
      {112, common::kKeyPgDn, 121, "", true},
      {113, common::kKeyPgDn, 122, kEndOfCalendar, true},
      {122, common::kKeyPgDn, 122, kEndOfCalendar, true},
      {10, common::kKeyPgUp, 1, "", true},
      {9, common::kKeyPgUp, 0, kBeginningOfCalendar, true},
      {0, common::kKeyPgUp, 0, kBeginningOfCalendar, true},
      {50, common::kKeyEnter, 50, "", false},
      {50, common::kKeyF3, 50, "", false},
  };
  for (const auto& c : cases) {
    const ScrollStep step = Scroll(c.top, c.key);
    EXPECT_EQ(step.topLine, c.newTop) << "key " << int(c.key) << " from " << c.top;
    EXPECT_EQ(step.message, c.message) << "key " << int(c.key) << " from " << c.top;
    EXPECT_EQ(step.redraw, c.redraw) << "key " << int(c.key) << " from " << c.top;
  }
}

// Ten pages take the top line from 27 to 117 without touching the end. The eleventh is cut from
// 126 to 122 and beeps, and the Down after it is refused with the second beep.
TEST_F(CalendarProgramTest, PageDownToTheEndThenDownIsRefused) {
  platform::MemoryConsole& console = StartOn(2026, 2, 10);
  Press(console, common::kKeyPgDn, 10);
  RunUntilKeysRunOut();
  EXPECT_EQ(TopLine, 117);
  EXPECT_EQ(MessageLine(), " Press F1 for commands");
  EXPECT_EQ(Beeps(console), 0);

  // StartOn destroys the console of the run before, so the beeps of the first run have to be
  // counted above this line.
  platform::MemoryConsole& again = StartOn(2026, 2, 10);
  Press(again, common::kKeyPgDn, 11);
  Press(again, common::kKeyDown);
  RunUntilKeysRunOut();
  EXPECT_EQ(TopLine, 122);
  ExpectView(122);
  // The message is still there because no key follows the refused one; a later key would put the
  // hint back.
  EXPECT_EQ(MessageLine(), " End of Calendar");
  EXPECT_EQ(Attr(2, 25), 0x0E);
  EXPECT_EQ(Beeps(again), 2);
}

// The third page lands on 0 and beeps although it moved a full 9 lines; the Up after it is refused
// and beeps again.
TEST_F(CalendarProgramTest, PageUpToTheBeginningThenUpIsRefused) {
  platform::MemoryConsole& console = StartOn(2026, 2, 10);
  Press(console, common::kKeyPgUp, 3);  // 27, 18, 9, then 0
  Press(console, common::kKeyUp);
  RunUntilKeysRunOut();
  EXPECT_EQ(TopLine, 0);
  ExpectView(0);
  EXPECT_EQ(ViewRow(1), " " + std::string(32, '-') + " 2025 " + std::string(32, '-'));
  EXPECT_EQ(MessageLine(), " Beginning of Calendar");
  EXPECT_EQ(Beeps(console), 2);
}

// June opens at 36, and five lines down and two up give 39.
TEST_F(CalendarProgramTest, LineByLineDownAndUp) {
  platform::MemoryConsole& console = StartOn(2026, 6, 10);
  Press(console, common::kKeyDown, 5);
  Press(console, common::kKeyUp, 2);
  RunUntilKeysRunOut();
  EXPECT_EQ(TopLine, 39);
  ExpectView(39);
  EXPECT_EQ(Beeps(console), 0);
}

TEST_F(CalendarProgramTest, AnyOtherKeyOnlyRewritesTheHint) {
  platform::MemoryConsole& console = StartOn(2026, 12, 10);
  // December opens at 45, so 45 of these keys reach 0 and the last is refused with the only beep.
  Press(console, common::kKeyUp, 46);  // to line 1, then refused
  // Neither key scrolls, yet each replaces the message left by the refusal with the hint, without
  // a beep.
  Press(console, 'x');
  Press(console, common::kKeyF5);
  RunUntilKeysRunOut();
  EXPECT_EQ(TopLine, 0);
  ExpectView(0);
  EXPECT_EQ(MessageLine(), " Press F1 for commands");
  EXPECT_EQ(Beeps(console), 1);
}

TEST_F(CalendarProgramTest, F1ShowsTheCalendarHelpInTheTopLeftCorner) {
  RecordingConsole& console = StartOn(2026, 2, 10);
  console.Press(common::kKeyF1);
  console.Press(' ');
  RunUntilKeysRunOut();
  // The screen when the key that closes the box was read: twelve lines of
  // 43 characters in a box over columns 3-47 and rows 2-15.
  ASSERT_EQ(console.screensAtKeys.size(), 3u);  // F1 as two bytes, then the blank
  const common::ScreenImage& help = console.screensAtKeys[2];
  // Takes x and y counted from 1, as the screen does, while substr counts from 0.
  auto text = [&](int x, int y, int n) { return testing::RowOf(help, y).substr(x - 1, n); };
  EXPECT_EQ(help[platform::CellOffset(3, 2)], 218);
  // 217 is the lower right corner of the frame, so the two corners fix the place and size of the
  // box.
  EXPECT_EQ(help[platform::CellOffset(47, 15)], 217);
  EXPECT_NE(text(1, 2, 80).find(" Help "), std::string::npos);
  EXPECT_NE(text(1, 15, 80).find(" Press any key "), std::string::npos);
  EXPECT_EQ(text(4, 3, 43), "The CALENDAR enables you to view dates over");
  EXPECT_EQ(text(4, 7, 43), "calendar file.                             ");
  // Empty help lines must be written as blanks over the full width, or the calendar behind would
  // show through.
  EXPECT_EQ(text(4, 8, 43), std::string(43, ' '));
  EXPECT_EQ(text(4, 13, 43), "  F2       - print current period          ");
  EXPECT_EQ(text(4, 14, 43), std::string(43, ' '));
}

TEST_F(CalendarProgramTest, TheViewIsAsBeforeAfterTheHelpBox) {
  StartOn(2026, 2, 10);
  RunUntilKeysRunOut();
  // A copy, needed because the second run draws over the same text memory. That run also finds the
  // file the first one built and reads it.
  const common::ScreenImage before = Screen();

  platform::MemoryConsole& console = StartOn(2026, 2, 10);
  console.Press(common::kKeyF1);
  console.Press(' ');
  RunUntilKeysRunOut();
  EXPECT_TRUE(SameScreen(before, Screen()));
}

TEST_F(CalendarProgramTest, EscGivesTheScreenBackAsItWas) {
  std::uint8_t* memory = platform::TextMemory();
  for (int i = 0; i < platform::kTextMemorySize; i += 2) {
    // Neighbouring cells differ in letter and attribute, so a cell put back in the wrong place
    // would show. The attributes stay below 128, which leaves the top bit clear.
    memory[i] = static_cast<std::uint8_t>('A' + i / 2 % 26);
    memory[i + 1] = static_cast<std::uint8_t>(i / 2 % 128);
  }
  const common::ScreenImage before = Screen();
  StartOn(2026, 2, 10).Press(common::kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SameScreen(before, Screen()));
  // The key loop runs with the cursor hidden, so it has to be switched on again before the program
  // ends.
  EXPECT_NE(common::GetCursorShape(), platform::kCursorHidden);
  EXPECT_FALSE(Exists(common::kErrorLogName.data()));
}

// Esc brings back the screen as it was saved, so the notice must be gone before SaveScreen or it
// would return at the end. The second text differs from the notice and must stay.
TEST_F(CalendarProgramTest, TheMenusLoadingNoticeIsCleared) {
  const struct {
    const char* bottomRow;
    const char* afterwards;
  } cases[] = {{"Loading ... calendar", ""}, {"Loading..", "Loading.."}};
  for (const auto& c : cases) {
    // The window is set to the whole screen first, so that the clear takes in row 25 and nothing
    // of the case before remains.
    common::SetWindow(common::kWholeScreen);
    common::ClearWindow();
    common::WriteAt(1, 25, c.bottomRow);
    StartOn(2026, 2, 10).Press(common::kKeyEsc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MessageLine(), c.afterwards) << c.bottomRow;
  }
}

TEST_F(CalendarProgramTest, OnTheFirstOfJanuaryTheFileIsBuiltAgain) {
  const std::string stale = PeriodBytes(1991);
  WriteFile("2026.CAL", stale);
  StartOn(2026, 1, 2).Press(common::kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("2026.CAL"), stale) << "read, not built, on 2 January";

  // The file exists and opens, so only the date can make this run build it.
  StartOn(2026, 1, 1).Press(common::kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("2026.CAL"), PeriodBytes(2025));
}

// The file is named after the current year but starts a year earlier. The run in 2027 builds its
// own file and leaves that of 2026 as it was.
TEST_F(CalendarProgramTest, EachYearHasItsOwnFile) {
  StartOn(2026, 3, 5).Press(common::kKeyEsc);
  EXPECT_EQ(Run(), 0);
  StartOn(2027, 7, 5).Press(common::kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes("2026.CAL"), PeriodBytes(2025));
  EXPECT_EQ(FileBytes("2027.CAL"), PeriodBytes(2026));
}

// The read stops after 5000 of the 10080 bytes. Error 100 goes into the log, while the program
// itself ends with 1.
TEST_F(CalendarProgramTest, AShortCalendarFileIsAFatalError) {
  WriteFile("2026.CAL", PeriodBytes(2025).substr(0, 5000));
  StartOn(2026, 2, 10);
  EXPECT_EQ(Run(), 1);
  const std::string log = FileBytes("QBXERROR.ERR");
  EXPECT_TRUE(common::testing::IsErrorLogLine(log, 100, "Calendar")) << log;
  EXPECT_EQ(FileBytes("2026.CAL").size(), 5000u) << "the file is left as it was";
}

}  // namespace
}  // namespace calendar
