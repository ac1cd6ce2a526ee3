/*
 * Drives the screen library on the in-memory console and reads the result back from text memory as
 * characters and attribute bytes. The library keeps its window, cursor, current attribute and
 * saved screen in shared state, so statements within a test build on each other and their order
 * matters. The fixture blanks the screen and resets the drawing state before each screen test; the
 * colour scheme test at the end runs without it and puts the scheme back itself. Columns and rows
 * count from 1, and cursor positions are relative to the current window.
 */
#include "common/screen.h"

#include <string>

#include "common/colour_scheme.h"
#include "common/tests/screen_fixture.h"

namespace common {
namespace {

using testing::ScreenTest;

// Line-drawing characters are code page 437 values above 127, so they need the cast to char here
// and a cast back to an unsigned byte when compared with Char().
constexpr char kH = static_cast<char>(196);
constexpr char kV = static_cast<char>(179);

// A negative count gives an empty string; passed on as it is, it would turn into a huge size.
std::string Line(int n) {
  return std::string(n < 0 ? 0 : n, kH);
}
std::string Corners(const std::string& inner) {
  return static_cast<char>(218) + inner + static_cast<char>(191);
}

using ScreenModel = ScreenTest;

// An attribute byte holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink
// in bit 7. So 14 on 4 is 4Eh, and foreground 16 + 3 on 1 is 80h + 10h + 3 = 93h. Background 9
// loses its top bit and acts as 1.
TEST_F(ScreenModel, ColourRules) {
  struct Case {
    std::uint8_t before;
    int fg, bg;
    std::uint8_t after;
  } cases[] = {
      {0x07, 14, 4, 0x4E},
      {0x07, 16 + 3, 1, 0x93},  // 16 + n: foreground n, blinking
      {0x00, 0, 15, 0x70},      // background 15 acts as 7
      {0x9F, 2, 9, 0x12},       // a plain foreground clears the blink
  };
  for (const Case& c : cases) {
    CurrentAttr = c.before;
    SetColours(c.fg, c.bg);
    EXPECT_EQ(CurrentAttr, c.after) << c.fg << " on " << c.bg;
  }
  // 8Eh is blink, background 0 and foreground 14; background 3 adds 30h, which gives BEh.
  CurrentAttr = 0x8E;
  SetBackground(3);
  EXPECT_EQ(CurrentAttr, 0xBE) << "a background keeps foreground and blink";
  SetPlainColours();
  EXPECT_EQ(CurrentAttr, 0x70);
}

TEST_F(ScreenModel, WritesWrapScrollAndBackspaceInsideTheWindow) {
  SetWindow(11, 3, 14, 4);  // 4 columns, 2 rows
  CurrentAttr = 0x1E;
  // Seven characters fill the first row of four and three cells of the second. The cursor waits at
  // window position (4, 2), which is screen column 11 + 4 - 1 = 14 and row 3 + 2 - 1 = 4.
  WriteText("abcdefg");
  EXPECT_EQ(Text(11, 3, 4), "abcd");
  EXPECT_EQ(Text(11, 4, 4), "efg ");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(platform::HardwareCursorColumn(), 14);
  EXPECT_EQ(platform::HardwareCursorRow(), 4);

  WriteText("hi");  // fills the last cell, then scrolls the window only
  EXPECT_EQ(Text(11, 3, 4), "efgh");
  EXPECT_EQ(Text(11, 4, 4), "i   ");
  EXPECT_EQ(Attr(12, 4), 0x1E);
  EXPECT_EQ(Char(15, 3), ' ') << "nothing outside the window moves";
  EXPECT_EQ(Attr(15, 3), 0x07);

  WriteChar(8);
  WriteChar(8);
  EXPECT_EQ(WhereX(), 1) << "backspace stops at the first column";
  EXPECT_EQ(Char(11, 4), 'i') << "backspace does not erase";

  GotoXY(1, 1);
  // The second argument is a minimum width, padded with blanks on the left: "x" in 3 becomes two
  // blanks and x. Then y takes the fourth column and z wraps to the next row.
  WriteChar('x', 3);
  WriteText("yz", 2);
  EXPECT_EQ(Text(11, 3, 4), "  xy");
  EXPECT_EQ(Text(11, 4, 4), "z   ");

  GotoXY(5, 1);  // outside the window: ignored
  EXPECT_EQ(WhereX(), 2);
  GotoXY(3, 1);
  // Clears columns 3 and 4 of the window and leaves the cursor where it is. Column 15 lies outside
  // the window and keeps attribute 07h.
  ClearToEol();
  EXPECT_EQ(Text(11, 3, 5), "     ");
  EXPECT_EQ(Attr(15, 3), 0x07);
  EXPECT_EQ(WhereX(), 3);

  ClearWindow();
  EXPECT_EQ(Text(11, 4, 4), "    ");
  EXPECT_EQ(Attr(14, 4), 0x1E);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(ReadCell(11, 3).attr, 0x1E);

  SetWindow(10, 5, 9, 6);  // empty: ignored
  EXPECT_EQ(CurrentWindow().x1, 11);
}

// One drawing call writes a row's worth of cells at a time; what it leaves
// (cells, attributes, cursor) is what the same characters written one by
// one leave, across the window's edges, scrolls and backspaces.
TEST_F(ScreenModel, OneCallWritesWhatCharacterByCharacterWrites) {
  struct Case {
    WindowRect window;
    int x, y;
    std::string text;
    int width;  // WriteText's width; -1: WriteBlanks of text.size() cells
  } cases[] = {
      {{11, 3, 14, 4}, 1, 1, "abcdefghijklmnopq", 0},  // scrolls three times in one call
      {{11, 3, 14, 4}, 3, 2, "ab\b\bcd\be", 0},        // backspaces across a wrap
      {{11, 3, 14, 4}, 1, 1, "\b\bxy", 7},             // padding wraps, then backspaces
      {{1, 1, 80, 25}, 75, 25, "the last row of the screen", 0},
      {{11, 3, 14, 4}, 2, 1, "           ", -1},  // blanks wrap and scroll
      {{11, 3, 14, 4}, 2, 1, "", -1},
      {{1, 24, 80, 25}, 10, 2, std::string(170, ' '), -1},
  };
  for (const Case& c : cases) {
    // Both ways start from the same blank screen, window, cursor and attribute, so a difference
    // can come only from the drawing calls. The attribute is set after the reset.
    const auto draw = [&c](bool oneCall) {
      BlankScreen();
      ResetScreenState();
      SetWindow(c.window);
      GotoXY(c.x, c.y);
      CurrentAttr = 0x1E;
      if (oneCall && c.width < 0) {
        WriteBlanks(static_cast<int>(c.text.size()));
      } else if (oneCall) {
        WriteText(c.text, c.width);
      } else {
        // Spells out the padding of WriteText: text of 4 characters in width 7 gets 3 blanks
        // first. With width -1 the loop does not run, and the text itself supplies the blanks that
        // WriteBlanks is to match.
        for (int i = static_cast<int>(c.text.size()); i < c.width; ++i) WriteChar(' ');
        for (char ch : c.text) WriteChar(static_cast<std::uint8_t>(ch));
      }
      // Built from a pointer range, so zero bytes in text memory do not end the string. Window
      // cursor and hardware cursor are appended because the cells alone would not show a cursor
      // left in the wrong place.
      std::string cells(platform::TextMemory(), platform::TextMemory() + platform::kTextMemorySize);
      return cells + " " + std::to_string(WhereX()) + "," + std::to_string(WhereY()) + " " +
             std::to_string(platform::HardwareCursorColumn()) + "," +
             std::to_string(platform::HardwareCursorRow());
    };
    const std::string byCharacter = draw(false);
    EXPECT_EQ(draw(true), byCharacter) << "\"" << c.text << "\" width " << c.width;
  }
  BlankScreen();
  ResetScreenState();
  GotoXY(5, 5);
  WriteBlanks(-3);
  EXPECT_EQ(WhereX(), 5) << "no blanks for a count below 1";
}

TEST_F(ScreenModel, CursorShapesFollowTheVideoMode) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t underline, block;
    std::uint16_t segment;
    bool colour;
  } cases[] = {{3, 0x0607, 0x0107, 0xB800, true}, {7, 0x0C0D, 0x010D, 0xB000, false}};
  for (const Case& c : cases) {
    console.SetVideoMode(c.mode);
    SetCursor(true);
    EXPECT_EQ(GetCursorShape(), c.underline);
    SetInsertCursor(true);
    EXPECT_EQ(GetCursorShape(), c.block);
    SetInsertCursor(false);
    EXPECT_EQ(GetCursorShape(), c.underline);
    SetCursor(false);
    EXPECT_EQ(GetCursorShape(), platform::kCursorHidden);
    EXPECT_EQ(VideoSegment(), c.segment);
    // Starts at the opposite of the expected answer, so the check fails if DetectVideo leaves it
    // unset.
    bool adapter = !c.colour;
    DetectVideo(adapter);
    EXPECT_EQ(adapter, c.colour);
    EXPECT_EQ(SnowCheck, c.colour);
  }
}

// W is x2 - x1, so columns 10 to 20 give W = 10 and 9 cells between the corners. "ab" with a blank
// on each side takes 4 of them; of the 5 left, 2 go before the title and the odd one after it.
TEST_F(ScreenModel, FrameTitleArithmetic) {
  struct Case {
    int x1, x2;
    std::string title;
    std::string top;
  } cases[] = {
      {1, 80, "The Quillbox - V3.1", Corners(Line(28) + " The Quillbox - V3.1 " + Line(29))},
      {1, 80, "", Corners(Line(78))},
      {10, 20, "12345678", Corners("12345678" + Line(1))},  // W - 2: no blanks added
      {10, 20, "123456789", Corners("123456789")},          // W - 1: no lines at all
      {10, 20, "1234567890AB", Corners("123456789")},       // too long: cut to W - 1
      {10, 20, "ab", Corners(Line(2) + " ab " + Line(3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CurrentAttr = 0x13;
    DrawFrame(c.x1, 1, c.x2, 24, c.title, 14);
    EXPECT_EQ(Text(c.x1, 1, c.x2 - c.x1 + 1), c.top);
    EXPECT_EQ(CurrentAttr, 0x13);
    EXPECT_EQ(Attr(c.x1, 1), 0x13);
    EXPECT_EQ(Attr(c.x2, 1), 0x13);
  }
  // The title alone takes the title foreground on the frame's background.
  DrawFrame(1, 1, 80, 24, "The Quillbox - V3.1", 14);
  // The corner is column 1 and 28 line cells reach column 29. The title of 19 characters with its
  // two blanks fills columns 30 to 50, and the line goes on at 51.
  EXPECT_EQ(Attr(29, 1), 0x13);
  for (int column = 30; column <= 50; ++column) EXPECT_EQ(Attr(column, 1), 0x1E) << column;
  EXPECT_EQ(Attr(51, 1), 0x13);
  EXPECT_EQ(Char(1, 12), static_cast<std::uint8_t>(kV));
  EXPECT_EQ(Char(80, 12), static_cast<std::uint8_t>(kV));
  EXPECT_EQ(Text(1, 24, 80), static_cast<char>(192) + Line(78) + static_cast<char>(217));
  EXPECT_EQ(Char(2, 12), ' ');
}

// An ordinary write to column 80 of row 25 would scroll the whole-screen window. The upper left
// corner still being in row 1 shows that the frame did not.
TEST_F(ScreenModel, FrameKeepsTheCursorAndDoesNotScrollInTheLastCell) {
  GotoXY(5, 6);
  DrawFrame(1, 1, 80, 25, "", 0);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 6);
  EXPECT_EQ(Char(80, 25), 217);
  EXPECT_EQ(Char(1, 1), 218);
}

// Besides edges beyond 80 by 25 or below 1, boxes with equal or reversed columns and with equal
// rows are refused. Nothing may be drawn, not even a part, so whole screens are compared.
TEST_F(ScreenModel, FrameRefusesRectanglesOffTheScreen) {
  const int boxes[][4] = {{1, 1, 81, 10},  {1, 1, 40, 26},  {0, 1, 40, 10}, {1, 0, 40, 10},
                          {40, 1, 40, 10}, {1, 10, 40, 10}, {41, 1, 40, 10}};
  const ScreenImage before = Screen();
  for (const auto& b : boxes) {
    DrawFrame(b[0], b[1], b[2], b[3], "T", 14);
    EXPECT_TRUE(SameScreen(before, Screen())) << b[0] << "," << b[1] << "," << b[2] << "," << b[3];
  }
}

// For the box (10, 3) to (20, 7) the right edge is columns 21 and 22 from row 4, and the bottom
// edge is row 8 from column 12. The fill with 1Eh makes each shaded cell stand out.
TEST_F(ScreenModel, ShadowGreysRightAndBottomEdges) {
  for (int column = 1; column <= 80; ++column) {
    for (int row = 1; row <= 25; ++row)
      platform::TextMemory()[platform::CellOffset(column, row) + 1] = 0x1E;
  }
  platform::TextMemory()[platform::CellOffset(22, 8) + 1] = 0x30;  // black foreground
  platform::TextMemory()[platform::CellOffset(22, 8)] = 'q';
  DrawShadow(10, 3, 20, 7);
  EXPECT_EQ(Attr(22, 8), 0x00) << "a black foreground shades to 00h";
  EXPECT_EQ(Char(22, 8), 'q') << "shaded cells keep their character";
  EXPECT_EQ(Attr(21, 4), 0x07);
  EXPECT_EQ(Attr(22, 4), 0x07);
  EXPECT_EQ(Attr(21, 3), 0x1E) << "the right edge starts one row down";
  EXPECT_EQ(Attr(23, 5), 0x1E);
  EXPECT_EQ(Attr(12, 8), 0x07) << "the bottom edge starts two columns in";
  EXPECT_EQ(Attr(11, 8), 0x1E);
  EXPECT_EQ(Attr(20, 7), 0x1E) << "the box itself is untouched";

  // A second shadow column would be 81, which in memory is column 1 of the next row; hence the
  // check of row 12.
  DrawShadow(10, 10, 79, 12);  // right edge: column 80 only
  EXPECT_EQ(Attr(80, 11), 0x07);
  EXPECT_EQ(Attr(1, 12), 0x1E) << "no wrap into the next row";
  DrawShadow(10, 14, 80, 16);  // no right edge
  EXPECT_EQ(Attr(80, 15), 0x1E);
  EXPECT_EQ(Attr(80, 17), 0x07) << "the bottom edge reaches column 80";
  // The bottom edge would be row 26, off the screen. Row 1 is checked for cells that wrapped
  // around.
  DrawShadow(1, 20, 30, 25);  // no bottom edge
  EXPECT_EQ(Attr(31, 25), 0x07);
  EXPECT_EQ(Attr(5, 1), 0x1E);
}

TEST_F(ScreenModel, WindowWithShadowTakesItsColours) {
  OpenWindow(10, 5, 30, 10, 14, 1, true);
  EXPECT_EQ(CurrentAttr, 0x1E);
  EXPECT_EQ(Attr(10, 5), 0x1E);
  EXPECT_EQ(Char(10, 5), ' ') << "no frame on a colour display";
  EXPECT_EQ(Attr(31, 6), 0x07);
  // The window in use lies one cell inside the box on each side, so 10 to 30 becomes 11 to 29, and
  // the cursor stands in its first cell.
  const WindowRect inner = CurrentWindow();
  EXPECT_EQ(inner.x1, 11);
  EXPECT_EQ(inner.y1, 6);
  EXPECT_EQ(inner.x2, 29);
  EXPECT_EQ(inner.y2, 9);
  EXPECT_EQ(platform::HardwareCursorColumn(), 11);
}

TEST_F(ScreenModel, WindowWithoutShadowIsFramedBlackOnGrey) {
  OpenWindow(10, 5, 30, 10, 14, 1, false);
  // The inside is filled with 14 on 1, but text written next would be black on grey unless the
  // caller sets colours first.
  EXPECT_EQ(CurrentAttr, 0x70) << "the frame colours stay current, not 14 on 1";
  EXPECT_EQ(Char(10, 5), 218);
  EXPECT_EQ(Attr(10, 5), 0x70);
  EXPECT_EQ(Attr(11, 6), 0x1E);
  EXPECT_EQ(Attr(31, 6), 0x07) << "no shadow";
  EXPECT_EQ(CurrentWindow().x1, 11);
}

TEST_F(ScreenModel, TitledWindowWithTitleBarAndDivider) {
  // Row 5 is the top line, row 6 the title bar and row 7 the line below it. The divider stands two
  // columns left of the right edge, at 28, joining row 7 and ending in the bottom line. Since no
  // inner window is set, the caller goes on in whole-screen coordinates.
  OpenTitledWindow(true, 10, 5, 30, 12, "List", true, true, 14, 3, 1);
  EXPECT_EQ(CurrentWindow().x2, 80) << "the whole screen stays current";
  EXPECT_EQ(Text(10, 5, 21), Corners(Line(19)));
  EXPECT_EQ(Text(10, 7, 21), static_cast<char>(195) + Line(17) + static_cast<char>(194) + kH +
                                 static_cast<char>(180));
  EXPECT_EQ(Text(18, 6, 4), "List");  // 10 + round(10 - 2)
  // A title in the bar takes 3 on 1; the one set into the top line of the second box takes 14 on
  // 1.
  EXPECT_EQ(Attr(18, 6), 0x13);
  EXPECT_EQ(Char(28, 8), static_cast<std::uint8_t>(kV));
  EXPECT_EQ(Char(28, 12), 193);
  EXPECT_EQ(Attr(31, 6), 0x07);

  OpenTitledWindow(false, 40, 5, 60, 8, "Box", false, false, 14, 3, 1);
  EXPECT_EQ(Text(40, 5, 21), Corners(Line(7) + " Box " + Line(7)));
  EXPECT_EQ(Attr(49, 5), 0x1E);
  EXPECT_EQ(Attr(61, 6), 0x07);
}

TEST_F(ScreenModel, CentredTextAndBackdrop) {
  // Columns 10 and 21 are the borders and stay untouched; 11 to 20 are filled with 7 on 1. Row
  // argument 2 lands on screen row 3.
  WriteCentred(14, 7, 1, 10, 2, 21, "abc");
  EXPECT_EQ(Text(10, 3, 12), "    abc     ");  // from column 10 + round(5.5 - 1.5)
  EXPECT_EQ(Attr(11, 3), 0x17);
  EXPECT_EQ(Attr(14, 3), 0x1E);
  EXPECT_EQ(Attr(20, 3), 0x17);
  EXPECT_EQ(Attr(10, 3), 0x07) << "only the cells strictly between";
  EXPECT_EQ(Attr(21, 3), 0x07);
  FillBackdrop(15, 7);
  for (int row : {1, 25}) {
    EXPECT_EQ(Char(1, row), 176);
    EXPECT_EQ(Attr(80, row), 0x7F);
  }
}

TEST_F(ScreenModel, SaveAndRestoreGiveTheScreenBackCellByCell) {
  // Multiplying by 7 runs through all 256 byte values before repeating, so a cell put back in a
  // neighbour's place, or with character and attribute swapped, shows up.
  for (int i = 0; i < platform::kTextMemorySize; ++i) {
    platform::TextMemory()[i] = static_cast<std::uint8_t>(i * 7);
  }
  const ScreenImage before = Screen();
  for (std::uint8_t mode : {3, 7}) {
    console.SetVideoMode(mode);
    SaveScreen();
    EXPECT_EQ(ColourAdapter, mode == 3);
    FillBackdrop(1, 2);
    OpenWindow(5, 5, 40, 20, 14, 4, true);
    WriteText("over");
    RestoreScreen();
    EXPECT_TRUE(SameScreen(before, Screen()));
  }
}

TEST_F(ScreenModel, PopupKeepsTheCallersSavedImage) {
  WriteText("caller");
  SaveScreen();
  const ScreenImage callers = SavedScreen;
  // Makes the screen differ from the image saved before, so the checks can tell the caller's saved
  // image from the pop-up's own.
  WriteText(" drew more");
  const ScreenImage drawn = Screen();
  {
    PopupScreen popup;
    EXPECT_TRUE(SameScreen(drawn, SavedScreen)) << "the pop-up saved the current screen";
    FillBackdrop(1, 3);
  }
  EXPECT_TRUE(SameScreen(drawn, Screen()));
  EXPECT_TRUE(SameScreen(callers, SavedScreen));
  {
    // Guards the saved image around a plain SaveScreen, which would otherwise overwrite the
    // caller's copy with the backdrop.
    KeepSavedScreen keep;
    FillBackdrop(2, 2);
    SaveScreen();
  }
  EXPECT_TRUE(SameScreen(callers, SavedScreen));
}

TEST_F(ScreenModel, DrawingStateComesBack) {
  SetWindow(5, 5, 20, 10);
  GotoXY(3, 2);
  CurrentAttr = 0x4E;
  SetInsertCursor(true);
  const DrawingState s = SaveDrawingState();
  // Window, cursor shape and attribute are all changed, so each must really be restored. Window
  // column 3 from screen column 5 puts the hardware cursor back at 7.
  SetWindow(kWholeScreen);
  SetCursor(false);
  CurrentAttr = 0;
  RestoreDrawingState(s);
  EXPECT_EQ(CurrentWindow().x1, 5);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(CurrentAttr, 0x4E);
  EXPECT_EQ(GetCursorShape(), 0x0107);
  EXPECT_EQ(platform::HardwareCursorColumn(), 7);
}

TEST(ColourScheme, MonochromeScheme) {
  ColourMode = true;
  SetMonoColours();
  EXPECT_FALSE(ColourMode);
  const ColourTableBytes expected = {0, 3, 14, 3, 0, 15, 0, 15, 0, 3, 14, 3, 0, 15, 0, 15,
                                     0, 3, 14, 3, 0, 15, 0, 15, 0, 3, 14, 3, 0, 15, 0, 15};
  EXPECT_EQ(ColourTable, expected);
  // The scheme is global and no fixture resets it here, so later tests in the same process would
  // otherwise start with monochrome colours.
  ResetColourScheme();
}

}  // namespace
}  // namespace common
