/*
 * Draws help boxes on the in-memory screen and compares characters, attributes and state with
 * expected values. Styles 1 to 4 put the box top right, top left, bottom right and bottom left.
 * The layout tests call ShowHelpBox directly; the last two go through ShowHelp, which gets its
 * text from the provider and reads a key once a box is up, so that key must be queued first.
 * SnapshotConsole catches the screen at that read, because the box is gone when ShowHelp returns.
 */
#include "common/help_box.h"

#include <string>
#include <vector>

#include "common/colour_scheme.h"
#include "common/key_reader.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"

namespace common {
namespace {

using HelpBox = testing::ScreenTest;

// The index is not checked against the room in Lines, so callers must keep within it; 20 lines is
// the most used here.
HelpText MakeHelp(std::uint8_t style, const std::vector<std::string>& lines) {
  HelpText help;
  for (std::size_t i = 0; i < lines.size(); ++i) help.Lines[i] = lines[i];
  help.Style = style;
  return help;
}

TEST_F(HelpBox, PlacementInTheCorners) {
  std::vector<std::string> twenty(20, "0123456789");
  // Only the lines before the gap set the size: 16 characters give columns 3 to 20 and ten lines
  // give rows 11 to 22. The 20 characters after the gap would have put the right border in column
  // 24.
  std::vector<std::string> gap(20, "sixteen letters.");
  gap[10] = "";
  gap[11] = "a line after the gap";
  struct Case {
    const char* name;
    HelpText help;
    int x1, y1, x2, y2;
    int helpAt;  // the top caption: half the inside less its four letters
  } cases[] = {
      {"75 characters, top right", MakeHelp(1, {std::string(75, 'r')}), 1, 2, 77, 4, 36},
      {"75 characters, top left", MakeHelp(2, {std::string(75, 'l')}), 3, 2, 79, 4, 38},
      {"20 lines, bottom right", MakeHelp(3, twenty), 66, 1, 77, 22, 69},
      {"empty box", MakeHelp(3, {}), 74, 21, 77, 22, 72},
      {"11th line empty, bottom left", MakeHelp(4, gap), 3, 11, 20, 22, 9},
      {"unknown style as bottom right", MakeHelp(9, {"x"}), 74, 20, 77, 22, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ColourMode = true;
    ShowHelpBox(c.help);
    // The box is blue on cyan over its rectangle; the captions of a narrow
    // box reach past its left corners.
    const bool wide = c.x2 - c.x1 > 16;
    for (int row = c.y1; row <= c.y2; ++row) {
      EXPECT_EQ(Attr(c.x1, row), 0x31) << row;
      EXPECT_EQ(Attr(c.x2, row), 0x31) << row;
      if (wide && c.x1 > 1) {
        EXPECT_EQ(Attr(c.x1 - 1, row), 0x07) << row;
      }
    }
    EXPECT_EQ(Attr(c.x2 + 1, c.y1), 0x07);
    // The shadow starts one row below the top border. Bit 7 is masked off, so only the colour bits
    // are compared.
    EXPECT_EQ(Attr(c.x2 + 1, c.y1 + 1) & 0x7F, 0x07) << "the shadow";
    if (c.y1 > 1) {
      EXPECT_EQ(Attr(c.x2, c.y1 - 1), 0x07);
    }
    if (wide) {
      EXPECT_EQ(Char(c.x1, c.y1), 218);
      EXPECT_EQ(Char(c.x2, c.y2), 217);
    }
    for (int i = 1; i < c.y2 - c.y1; ++i) {
      EXPECT_EQ(TrimRight(Text(c.x1 + 1, c.y1 + i, c.x2 - c.x1 - 1)), c.help.Lines[i - 1].str());
      EXPECT_EQ(Attr(c.x1 + 1, c.y1 + i), 0x31);
    }
    // The caption starts at the left border plus half the longest text less 2: 1 + 37 - 2 = 36 for
    // 75 characters. For the empty box that is 74 + 0 - 2 = 72, left of the border.
    EXPECT_EQ(Text(c.helpAt, c.y1, 6), " Help ");
    EXPECT_EQ(Text(c.x2 - 16, c.y2, 15), " Press any key ");
    EXPECT_EQ(CurrentWindow().x2, 80);
  }
  EXPECT_EQ(Row(12).find("after the gap"), std::string::npos) << "nothing after an empty line";
}

TEST_F(HelpBox, MonochromeBoxIsBlackOnGreyWithoutShadow) {
  ColourMode = false;
  ShowHelpBox(MakeHelp(2, {"first line of help", "two"}));  // columns 3-22, rows 2-5
  EXPECT_EQ(Char(3, 2), 218);
  EXPECT_EQ(Attr(3, 2), 0x70);
  EXPECT_EQ(Text(4, 3, 18), "first line of help");
  EXPECT_EQ(Attr(4, 3), 0x70);
  EXPECT_EQ(Attr(21, 4), 0x70);
  EXPECT_EQ(Attr(23, 3), 0x07) << "no shadow";
  EXPECT_EQ(Text(6, 5, 15), " Press any key ");
}

// The borders are on adjacent rows, so there is no row between them to clear. The word in the top
// left corner shows that nothing else was cleared instead.
TEST_F(HelpBox, EmptyBoxHasItsBordersAndCaptionsOnly) {
  ColourMode = false;
  WriteText("keep");
  ShowHelpBox(MakeHelp(1, {}));  // columns 74-77, rows 2-3
  EXPECT_EQ(Text(1, 1, 4), "keep") << "no inside to clear";
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(Text(72, 2, 6), " Help ");
  EXPECT_EQ(Text(61, 3, 15), " Press any key ");
  EXPECT_EQ(Char(77, 3), 217);
  EXPECT_EQ(Char(74, 4), ' ');
}

// The lower caption otherwise starts 16 columns left of the right border. With that border in
// column 7 this would be column -9, so it starts in column 1 instead.
TEST_F(HelpBox, NarrowBoxOnTheLeftKeepsItsCaptionOnScreen) {
  ColourMode = true;
  ShowHelpBox(MakeHelp(4, {"abc"}));  // columns 3-7, rows 20-22
  EXPECT_EQ(Text(1, 22, 15), " Press any key ");
}

// Keeps the screen as it was when the program first read a key.
class SnapshotConsole : public platform::MemoryConsole {
 public:
  std::uint8_t ReadRawKey() override {
    // The picture is taken before the byte is handed over, while the box is still up, and later
    // reads must not replace it.
    if (!snapped) atKey = testing::ScreenTest::Screen();
    snapped = true;
    return MemoryConsole::ReadRawKey();
  }
  ScreenImage atKey{};
  bool snapped = false;
};

TEST_F(HelpBox, ScreenAndStateComeBackAfterHelp) {
  SnapshotConsole snap;
  platform::InstallConsole(&snap);
  ColourMode = true;
  SetHelpProvider([](int topic, HelpText& help) {
    if (topic == 4) help = MakeHelp(1, {"Help for four"});
  });
  FillBackdrop(2, 1);
  SaveScreen();
  const ScreenImage callersImage = SavedScreen;
  // The window makes the screen differ from the image saved above, so the test can tell the
  // restored screen from the caller's saved image; both must survive the help.
  OpenWindow(10, 5, 40, 12, 15, 4, true);
  WriteText("entry screen");
  SetInsertCursor(true);
  const ScreenImage before = Screen();
  const DrawingState state = SaveDrawingState();

  snap.Press(kKeyF4);
  ShowHelp(4);

  EXPECT_TRUE(snap.snapped);
  EXPECT_NE(std::string(snap.atKey.begin(), snap.atKey.end()),
            std::string(before.begin(), before.end()))
      << "the box was shown";
  // A cell is a character byte followed by its attribute. The 13 letters put the borders in
  // columns 63 and 77, so the H is in column 64 of row 3, blue on cyan.
  EXPECT_EQ(std::string(snap.atKey.begin() + platform::CellOffset(64, 3),
                        snap.atKey.begin() + platform::CellOffset(64, 3) + 2),
            "H\x31");
  EXPECT_TRUE(SameScreen(before, Screen()));
  EXPECT_TRUE(SameScreen(callersImage, SavedScreen));
  const DrawingState after = SaveDrawingState();
  EXPECT_EQ(after.window.x1, state.window.x1);
  EXPECT_EQ(after.x, state.x);
  EXPECT_EQ(after.y, state.y);
  EXPECT_EQ(after.cursorShape, 0x0107);
  EXPECT_EQ(after.attr, state.attr);
  // Only the first byte of the closing key was read.
  EXPECT_FALSE(snap.ScriptEmpty());
  // The local console ends with this test, so the fixture's own is installed again first.
  platform::InstallConsole(&console);
}

TEST_F(HelpBox, TopicWithoutTextShowsNothingAndDoesNotWait) {
  SetHelpProvider([](int, HelpText& help) { help.Lines[0] = "text but no style"; });
  WriteText("before");
  const ScreenImage before = Screen();
  ShowHelp(9);  // the script is empty: a wait for a key would fail the test
  EXPECT_TRUE(SameScreen(before, Screen()));
  SetHelpProvider({});
  ShowHelp(9);
  EXPECT_TRUE(SameScreen(before, Screen()));
}

}  // namespace
}  // namespace common
