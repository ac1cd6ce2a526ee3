/*
 * Feeds scripted keys and idle time to the in-memory console and checks what ReadKeyCode and
 * GetKey return and what the clock and the beep do. ReadKeyCode turns one key press into one code;
 * GetKey adds help on F1 and runs the clock while it waits. The console's time starts at 10:00:00
 * and moves with the script, so the clock texts are exact.
 */
#include "common/key_reader.h"

#include "common/help_box.h"
#include "common/tests/screen_fixture.h"

namespace common {
namespace {

using KeyReader = testing::ScreenTest;

// The whole script is queued first, so a call that left the second byte of an extended key unread
// would upset the results after it. The flag asks for capitals and leaves the codes of special
// keys alone.
TEST_F(KeyReader, OneBytePerKeyPress) {
  console.Type("a");
  console.Type("a");
  console.PressExtended(59);   // F1
  console.PressExtended(130);  // a scan code of 128 or more stays as it is
  console.Press(kKeyEnter);
  console.PressExtended(72);
  EXPECT_EQ(ReadKeyCode(false), 'a');
  EXPECT_EQ(ReadKeyCode(true), 'A');
  EXPECT_EQ(ReadKeyCode(true), kKeyF1);
  EXPECT_EQ(ReadKeyCode(false), 130);
  EXPECT_EQ(ReadKeyCode(false), kKeyEnter);
  EXPECT_EQ(ReadKeyCode(true), kKeyUp);
}

TEST_F(KeyReader, F1WithoutTopicIsIgnored) {
  int asked = 0;
  SetHelpProvider([&](int, HelpText&) { ++asked; });
  console.Press(kKeyF1);
  console.Type("x");
  const ScreenImage before = Screen();
  EXPECT_EQ(GetKey(false, 0, 0), 'x');
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(SameScreen(before, Screen()));
}

TEST_F(KeyReader, F1ShowsHelpAndTheKeyThatClosesItIsDropped) {
  int topicAsked = 0;
  SetHelpProvider([&](int topic, HelpText& help) {
    topicAsked = topic;
    help.Lines[0] = "Some help";
    help.Style = 1;
  });
  console.Press(kKeyF1);
  console.Press(kKeyDown);  // closes the box: both its bytes are used up
  console.Type("y");
  EXPECT_EQ(GetKey(false, 0, 7), 'y');
  EXPECT_EQ(topicAsked, 7);
  EXPECT_TRUE(console.ScriptEmpty());
}

TEST_F(KeyReader, ClockOnRowTwoOrFour) {
  struct Case {
    int clockRow, row;
  } cases[] = {{1, 2}, {2, 4}, {5, 4}};
  for (const Case& c : cases) {
    // Both the time and the second stay the same for all cases; without this reset the later ones
    // would count as already drawn.
    LastClockSecond = kNoClockSecond;
    platform::TextMemory()[platform::CellOffset(67, c.row) + 1] = 0x9A;  // blinking green on blue
    ShowClock(false, c.clockRow);
    EXPECT_EQ(Text(67, c.row, 8), "10:00:00") << c.clockRow;
    // The background 1 of 0x9A stays, the foreground becomes 14 and the blink bit goes, which
    // gives 0x1E.
    EXPECT_EQ(Attr(67, c.row), 0x1E) << "yellow on the background found there";
    EXPECT_EQ(Attr(74, c.row), 0x1E);
  }
}

TEST_F(KeyReader, ClockRedrawsOncePerSecondUnlessForced) {
  // The clock lies outside this window, so drawing it has to leave the window and then put window,
  // cursor and colour back.
  SetWindow(5, 5, 30, 10);
  GotoXY(4, 3);
  CurrentAttr = 0x4F;
  SetCursor(true);
  ShowClock(false, 1);
  EXPECT_EQ(Text(67, 2, 8), "10:00:00");
  EXPECT_EQ(LastClockSecond, 0);
  EXPECT_EQ(CurrentWindow().x1, 5);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(CurrentAttr, 0x4F);
  EXPECT_EQ(GetCursorShape(), 0x0607);

  // The star stands in for the first digit and shows whether the clock was drawn again.
  platform::TextMemory()[platform::CellOffset(67, 2)] = '*';
  ShowClock(false, 1);
  EXPECT_EQ(Char(67, 2), '*') << "same second: nothing drawn";
  ShowClock(true, 1);
  EXPECT_EQ(Char(67, 2), '1');
}

TEST_F(KeyReader, GetKeyRunsTheClockWhileWaiting) {
  console.Idle(2500);
  console.Type("q");
  EXPECT_EQ(GetKey(false, 1, 0), 'q');
  EXPECT_EQ(Text(67, 2, 8), "10:00:02");
  EXPECT_EQ(Char(67, 4), ' ');

  // The time is now 4.5 seconds past the start, so a running clock would show 10:00:04.
  console.Idle(2000);
  console.Type("r");
  EXPECT_EQ(GetKey(false, 0, 0), 'r');
  EXPECT_EQ(Text(67, 2, 8), "10:00:02") << "clock row 0: no clock";
}

TEST_F(KeyReader, BeepIs220HzFor200Ms) {
  Beep();
  ASSERT_EQ(console.Tones().size(), 1u);
  EXPECT_EQ(console.Tones()[0].hz, 220u);
  EXPECT_EQ(console.Tones()[0].durationMs, 200u);
}

}  // namespace
}  // namespace common
