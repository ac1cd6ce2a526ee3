// The screen layer every menu-driven program draws through: an 80 by 25 cell
// screen (platform text memory) with a current window, a cursor kept
// relative to that window and one current attribute; boxes, shadows and
// windows; the one whole-screen save buffer. Columns and rows count from 1
// at the top left. Characters are code page 437 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text_screen.h"

namespace common {

// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
// Everything written or cleared uses it.
extern std::uint8_t CurrentAttr;

// Foreground F: keeps the background, takes F's low four bits, and blinks
// when F is 16 or more. Background B: keeps foreground and blink, takes B's
// low three bits (8-15 act as 0-7).
void SetForeground(int f);
void SetBackground(int b);
// The foreground, then the background, by the rules above.
void SetColours(int fg, int bg);
// Black on light grey (foreground 0, background 15).
void SetPlainColours();

// A rectangle in screen coordinates; the whole screen is (1, 1, 80, 25).
struct WindowRect {
  int x1, y1, x2, y2;
};
constexpr WindowRect kWholeScreen{1, 1, platform::kScreenColumns, platform::kScreenRows};

// The current window, and making a rectangle current with the cursor at its
// top-left corner. A rectangle that is not on the screen or is empty is
// ignored (the window stays as it was).
WindowRect CurrentWindow();
void SetWindow(int x1, int y1, int x2, int y2);
inline void SetWindow(const WindowRect& w) {
  SetWindow(w.x1, w.y1, w.x2, w.y2);
}

// Cursor position relative to the current window (1-based). GotoXY outside
// the window leaves the cursor where it was.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

// Fills the current window with blanks in CurrentAttr; cursor to (1, 1).
void ClearWindow();
// Blanks from the cursor to the window's right edge; the cursor stays.
void ClearToEol();

// Write at the cursor in CurrentAttr and advance it: past the window's right
// edge to the start of the next window row, past its bottom row the window
// scrolls up one row. Character 8 moves the cursor one column left (not past
// the window's first column) without erasing. With a width N the text is
// right-aligned in N columns (N minus its length blanks first).
void WriteText(std::string_view text, int width = 0);
void WriteChar(std::uint8_t c, int width = 0);
// count blanks, as WriteText of that many blanks (nothing for 0 or less).
void WriteBlanks(int count);

// Character and attribute at a screen position.
struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
};
Cell ReadCell(int x, int y);

// Hardware cursor shape as first and last scan line; GetCursorShape gives
// the pair as one word (start in the high byte). platform::kCursorHidden
// (2000h) hides the cursor.
void SetCursorShape(std::uint8_t start, std::uint8_t end);
void SetCursorShape(std::uint16_t shape);
std::uint16_t GetCursorShape();
// On: the underline cursor (lines 12-13 in video mode 7, 6-7 otherwise);
// off: hidden.
void SetCursor(bool on);
// Insert: a block cursor (lines 1-13 in mode 7, 1-7 otherwise); otherwise
// the underline cursor.
void SetInsertCursor(bool insert);

// The window, cursor position, cursor shape and attribute, kept by routines
// that draw somewhere else and must leave the caller's state as it was.
struct DrawingState {
  WindowRect window;
  int x, y;
  std::uint16_t cursorShape;
  std::uint8_t attr;
};
DrawingState SaveDrawingState();
void RestoreDrawingState(const DrawingState& s);

// Video. SnowCheck is true when text memory is at B800h; it makes screen
// copies wait for retrace (no timing is needed on this display, but the
// retrace-timed copies are kept).
extern bool SnowCheck;
// Asks for the video mode: mode 7 means segment B000h, any other B800h.
// SnowCheck and colourAdapter become true exactly for B800h.
void DetectVideo(bool& colourAdapter);
// B000h in video mode 7, B800h otherwise; no side effects.
std::uint16_t VideoSegment();

// The one whole-screen save buffer: 4000 bytes of text memory.
using ScreenImage = std::array<std::uint8_t, platform::kTextMemorySize>;
extern ScreenImage SavedScreen;
// DetectVideo (into ColourAdapter), then text memory into SavedScreen.
void SaveScreen();
// SavedScreen back into text memory.
void RestoreScreen();

// Keeps a private copy of SavedScreen for its lifetime and puts it back at
// the end, so that a routine may use SaveScreen while its caller holds an
// image there.
class KeepSavedScreen {
 public:
  KeepSavedScreen();
  ~KeepSavedScreen();
  KeepSavedScreen(const KeepSavedScreen&) = delete;
  KeepSavedScreen& operator=(const KeepSavedScreen&) = delete;

 private:
  ScreenImage kept_;
};

// A pop-up's screen: keeps the caller's SavedScreen, saves the screen on
// construction, and on destruction restores the screen and then the
// caller's SavedScreen.
class PopupScreen {
 public:
  PopupScreen();
  ~PopupScreen();
  PopupScreen(const PopupScreen&) = delete;
  PopupScreen& operator=(const PopupScreen&) = delete;

 private:
  KeepSavedScreen keep_;
};

// Boxes and windows, in screen coordinates (the caller makes the whole
// screen the current window first).

// Single-line box in CurrentAttr with an optional title centred in the top
// border in foreground titleFg. Draws nothing for x1 >= x2, y1 >= y2, x1 or
// y1 of 0, y2 beyond row 25 or x2 beyond the screen's columns. A title of
// x2 - x1 characters or more is cut to x2 - x1 - 1. The cursor stays.
void DrawFrame(int x1, int y1, int x2, int y2, std::string_view title, int titleFg);
// Drop shadow right of and below a box: those cells keep their character and
// become light grey on black, or black on black where their foreground was
// black. Cells off the screen are skipped.
void DrawShadow(int x1, int y1, int x2, int y2);
// Clears the rectangle in fg on bg, adds a shadow (shadow true) or a black
// on grey frame (shadow false, which also leaves CurrentAttr black on grey),
// and makes the inside of the rectangle the current window.
void OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, bool shadow);
// Clears the rectangle in fg on bg and frames it, the title in the top
// border in titleFg, or (titleBar) in fg on a bar below the top border with
// a separator line; divider adds a vertical line at column x2 - 2 from the
// separator down; shadow adds a drop shadow. The whole screen stays the
// current window.
void OpenTitledWindow(bool divider, int x1, int y1, int x2, int y2, std::string_view title,
                      bool titleBar, bool shadow, int titleFg, int fg, int bg);
// Blanks the cells strictly between columns x1 and x2 on screen row row + 1
// in fg on bg and writes text centred there in textFg on bg.
void WriteCentred(int textFg, int fg, int bg, int x1, int row, int x2, std::string_view text);
// Fills every cell with character 176 (light shade) in fg + 16 * bg.
void FillBackdrop(int fg, int bg);

// Whole-screen window, cursor at (1, 1), CurrentAttr 07h, the underline
// cursor shape, SavedScreen and SnowCheck cleared: the state of a program
// that has just started (tests use it between cases).
void ResetScreenState();

}  // namespace common
