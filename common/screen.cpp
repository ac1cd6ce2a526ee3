#include "common/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "common/centring.h"
#include "common/colour_scheme.h"

namespace common {

std::uint8_t CurrentAttr = 0x07;
bool SnowCheck = false;
ScreenImage SavedScreen{};

namespace {

constexpr int kColumns = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;

constexpr std::uint8_t kHorizontal = 196;
constexpr std::uint8_t kVertical = 179;
constexpr std::uint8_t kTopLeft = 218;
constexpr std::uint8_t kTopRight = 191;
constexpr std::uint8_t kBottomLeft = 192;
constexpr std::uint8_t kBottomRight = 217;
constexpr std::uint8_t kLeftTee = 195;
constexpr std::uint8_t kRightTee = 180;
constexpr std::uint8_t kTopTee = 194;
constexpr std::uint8_t kBottomTee = 193;
constexpr std::uint8_t kLightShade = 176;

constexpr std::uint16_t kMonoSegment = 0xB000;
constexpr std::uint16_t kColourSegment = 0xB800;

WindowRect window = kWholeScreen;
// Cursor relative to the window; the hardware cursor follows it.
int cursorX = 1;
int cursorY = 1;

void PlaceHardwareCursor() {
  platform::SetHardwareCursor(window.x1 + cursorX - 1, window.y1 + cursorY - 1);
}

std::uint8_t* CellAt(int column, int row) {
  return platform::TextMemory() + platform::CellOffset(column, row);
}

// Clips cell by cell, so a run or text reaching past the right edge loses its tail instead of
// continuing on the next row.
void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  std::uint8_t* cell = CellAt(column, row);
  cell[0] = ch;
  cell[1] = attr;
}

// Frame characters go straight into their cells: no cursor movement, so a
// corner in the screen's last cell does not scroll the screen.
void PutRun(int column, int row, std::uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) PutCell(column + i, row, ch, CurrentAttr);
}

void PutText(int column, int row, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutCell(column + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), attr);
  }
}

// Rows are copied from the top down, so each one is read before it is overwritten. Two bytes per
// cell move, so colours travel with the characters. A window of one row copies nothing and is only
// blanked.
void ScrollWindowUp() {
  for (int row = window.y1; row < window.y2; ++row) {
    std::memmove(CellAt(window.x1, row), CellAt(window.x1, row + 1),
                 static_cast<std::size_t>(window.x2 - window.x1 + 1) * 2);
  }
  for (int column = window.x1; column <= window.x2; ++column) {
    PutCell(column, window.y2, ' ', CurrentAttr);
  }
}

// The cursor past the window's right edge: the start of the next row, the
// window scrolled up past its bottom row.
void WrapCursor() {
  cursorX = 1;
  if (++cursorY > window.y2 - window.y1 + 1) {
    cursorY = window.y2 - window.y1 + 1;
    ScrollWindowUp();
  }
}

// Characters at the cursor, advancing it, a row's worth at a time; text
// nullptr writes count blanks. The drawing call around it looks once
// whether the screen is due to be shown and places the hardware cursor
// once, however long its text.
void PutAtCursor(const std::uint8_t* text, std::size_t count) {
  const int width = window.x2 - window.x1 + 1;
  const std::uint8_t attr = CurrentAttr;
  while (count > 0) {
    const int left = width - cursorX + 1;
    std::size_t room = static_cast<std::size_t>(left);
    std::uint8_t* cell = CellAt(window.x1 + cursorX - 1, window.y1 + cursorY - 1);
    std::size_t k = 0;
    if (text) {
      for (; k < count && k < room && text[k] != 8; ++k) {
        cell[2 * k] = text[k];
        cell[2 * k + 1] = attr;
      }
    } else {
      // Four cells a store: most of a record on the entry screen is the
      // blanks of its field bands.
      const std::uint16_t blank = std::endian::native == std::endian::little
                                      ? static_cast<std::uint16_t>(' ' | attr << 8)
                                      : static_cast<std::uint16_t>(attr | ' ' << 8);
      const std::uint64_t four = blank * 0x0001000100010001ULL;
      const std::size_t n = std::min(count, room);
      for (; k + 4 <= n; k += 4) std::memcpy(cell + 2 * k, &four, sizeof four);
      for (; k < n; ++k) std::memcpy(cell + 2 * k, &blank, sizeof blank);
    }
    cursorX += static_cast<int>(k);
    count -= k;
    if (cursorX > width) WrapCursor();
    if (text) {
      text += k;
      if (count > 0 && *text == 8) {
        if (cursorX > 1) --cursorX;
        ++text;
        --count;
      }
    }
  }
}

void TextAtCursor(std::string_view text) {
  PutAtCursor(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void BlanksAtCursor(int count) {
  if (count > 0) PutAtCursor(nullptr, static_cast<std::size_t>(count));
}

// Retrace timing of CGA-type adapters: this display shows no snow, so there
// is nothing to wait for; the word-by-word copies stay the copies used while
// SnowCheck is set.
void WaitForRetrace() {}

void CopyFromTextMemory(ScreenImage& image) {
  const std::uint8_t* memory = platform::TextMemory();
  if (!SnowCheck) {
    std::memcpy(image.data(), memory, image.size());
    return;
  }
  for (std::size_t i = 0; i < image.size(); i += 2) {
    WaitForRetrace();
    image[i] = memory[i];
    image[i + 1] = memory[i + 1];
  }
}

void CopyToTextMemory(const ScreenImage& image) {
  std::uint8_t* memory = platform::TextMemory();
  if (!SnowCheck) {
    std::memcpy(memory, image.data(), image.size());
    return;
  }
  for (std::size_t i = 0; i < image.size(); i += 2) {
    WaitForRetrace();
    memory[i] = image[i];
    memory[i + 1] = image[i + 1];
  }
}

bool MonoMode() {
  return platform::VideoMode() == 7;
}

}  // namespace

void SetForeground(int f) {
  // The mask drops the old blink bit as well as the old foreground: f = 30 on attribute 17h gives
  // 1Eh, and then 9Eh because f is at least 16.
  CurrentAttr = static_cast<std::uint8_t>((CurrentAttr & 0x70) | (f & 0x0F));
  if (f >= 16) CurrentAttr |= 0x80;
}

void SetBackground(int b) {
  CurrentAttr = static_cast<std::uint8_t>((CurrentAttr & 0x8F) | ((b & 7) << 4));
}

void SetColours(int fg, int bg) {
  SetForeground(fg);
  SetBackground(bg);
}

void SetPlainColours() {
  // Gives 70h whatever the attribute was: the foreground call clears blink, and background 15 is
  // cut to 7.
  SetColours(0, 15);
}

WindowRect CurrentWindow() {
  return window;
}

void SetWindow(int x1, int y1, int x2, int y2) {
  // A refused rectangle leaves the cursor alone too, so later output carries on in the old window.
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > kRows || x1 > x2 || y1 > y2) return;
  window = {x1, y1, x2, y2};
  cursorX = 1;
  cursorY = 1;
  PlaceHardwareCursor();
}

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > window.x2 - window.x1 + 1 || y > window.y2 - window.y1 + 1) return;
  cursorX = x;
  cursorY = y;
  PlaceHardwareCursor();
}

int WhereX() {
  return cursorX;
}
int WhereY() {
  return cursorY;
}

void ClearWindow() {
  platform::ShowScreenIfDue();
  for (int row = window.y1; row <= window.y2; ++row) {
    PutRun(window.x1, row, ' ', window.x2 - window.x1 + 1);
  }
  cursorX = 1;
  cursorY = 1;
  PlaceHardwareCursor();
}

void ClearToEol() {
  platform::ShowScreenIfDue();
  int column = window.x1 + cursorX - 1;
  PutRun(column, window.y1 + cursorY - 1, ' ', window.x2 - column + 1);
}

void WriteChar(std::uint8_t c, int width) {
  platform::ShowScreenIfDue();
  BlanksAtCursor(width - 1);
  TextAtCursor(std::string_view(reinterpret_cast<const char*>(&c), 1));
  PlaceHardwareCursor();
}

void WriteText(std::string_view text, int width) {
  platform::ShowScreenIfDue();
  BlanksAtCursor(width - static_cast<int>(text.size()));
  TextAtCursor(text);
  PlaceHardwareCursor();
}

void WriteBlanks(int count) {
  platform::ShowScreenIfDue();
  BlanksAtCursor(count);
  PlaceHardwareCursor();
}

Cell ReadCell(int x, int y) {
  // Positions off the screen are pulled to the nearest edge, so column 0 reads column 1 and the
  // read stays inside text memory.
  const std::uint8_t* cell = CellAt(std::clamp(x, 1, kColumns), std::clamp(y, 1, kRows));
  return {cell[0], cell[1]};
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) {
  platform::SetHardwareCursorShape(static_cast<std::uint16_t>(start << 8 | end));
}

void SetCursorShape(std::uint16_t shape) {
  platform::SetHardwareCursorShape(shape);
}

std::uint16_t GetCursorShape() {
  return platform::HardwareCursorShape();
}

void SetCursor(bool on) {
  if (!on) {
    SetCursorShape(platform::kCursorHidden);
  } else if (MonoMode()) {
    SetCursorShape(12, 13);
  } else {
    SetCursorShape(6, 7);
  }
}

void SetInsertCursor(bool insert) {
  if (!insert) {
    SetCursor(true);
  } else {
    SetCursorShape(1, MonoMode() ? 13 : 7);
  }
}

DrawingState SaveDrawingState() {
  return {window, cursorX, cursorY, GetCursorShape(), CurrentAttr};
}

void RestoreDrawingState(const DrawingState& s) {
  // The window must come first: setting it homes the cursor, and GotoXY checks the position
  // against the window then current.
  SetWindow(s.window);
  GotoXY(s.x, s.y);
  SetCursorShape(s.cursorShape);
  CurrentAttr = s.attr;
}

void DetectVideo(bool& colourAdapter) {
  colourAdapter = VideoSegment() == kColourSegment;
  SnowCheck = colourAdapter;
}

std::uint16_t VideoSegment() {
  return MonoMode() ? kMonoSegment : kColourSegment;
}

void SaveScreen() {
  // Each save detects the adapter afresh, so SnowCheck is up to date when it selects the copy loop
  // on the next line.
  DetectVideo(ColourAdapter);
  CopyFromTextMemory(SavedScreen);
}

void RestoreScreen() {
  platform::ShowScreenIfDue();
  CopyToTextMemory(SavedScreen);
}

KeepSavedScreen::KeepSavedScreen() : kept_(SavedScreen) {}
KeepSavedScreen::~KeepSavedScreen() {
  SavedScreen = kept_;
}

// The member keep_ is built before this body runs, so it copies the caller's image before
// SaveScreen overwrites the buffer.
PopupScreen::PopupScreen() {
  SaveScreen();
}
// The body runs before keep_ is destroyed: the screen is restored from this pop-up's image first,
// and only then does the buffer get the caller's image back.
PopupScreen::~PopupScreen() {
  RestoreScreen();
}

void DrawFrame(int x1, int y1, int x2, int y2, std::string_view title, int titleFg) {
  platform::ShowScreenIfDue();
  if (x1 >= x2 || y1 >= y2 || x1 == 0 || y1 == 0 || y2 >= kRows + 1 ||
      x2 > platform::ScreenColumns()) {
    return;
  }
  // w is the distance between the side columns, so w - 1 cells lie between the corners.
  const int w = x2 - x1;
  std::string shown(title.substr(0, std::min<std::size_t>(title.size(), w - 1)));
  // A blank goes on each side only if the result still fits. With w = 10, a title of 7 becomes 9
  // and fills the border exactly; one of 8 goes in bare.
  if (!shown.empty() && static_cast<int>(shown.size()) < w - 2) shown = " " + shown + " ";
  const int len = static_cast<int>(shown.size());
  // m is an offset from x1. The runs of m - 1, len and w - len - m cells add up to the w - 1
  // between the corners.
  const int m = CentredColumn(w / 2.0, static_cast<std::size_t>(len));

  PutCell(x1, y1, kTopLeft, CurrentAttr);
  PutRun(x1 + 1, y1, kHorizontal, m - 1);
  // The title's foreground, and any blink it brings, must not reach the rest of the frame.
  const std::uint8_t saved = CurrentAttr;
  SetForeground(titleFg);
  PutText(x1 + m, y1, shown, CurrentAttr);
  CurrentAttr = saved;
  PutRun(x1 + m + len, y1, kHorizontal, w - len - m);
  PutCell(x2, y1, kTopRight, CurrentAttr);
  for (int row = y1 + 1; row < y2; ++row) {
    PutCell(x2, row, kVertical, CurrentAttr);
    PutCell(x1, row, kVertical, CurrentAttr);
  }
  PutCell(x1, y2, kBottomLeft, CurrentAttr);
  PutRun(x1 + 1, y2, kHorizontal, w - 1);
  PutCell(x2, y2, kBottomRight, CurrentAttr);
}

void DrawShadow(int x1, int y1, int x2, int y2) {
  auto shade = [](int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    std::uint8_t& attr = CellAt(column, row)[1];
    // Attribute 1Fh becomes 07h and 10h becomes 00h. Shading a cell twice changes nothing more,
    // which matters where the bottom and right strips overlap.
    attr = (attr & 0x0F) != 0 ? 0x07 : 0x00;
  };
  // For a box from (9, 8) to (71, 14) this shades columns 11 to 72 of row 15; the next loop takes
  // columns 72 and 73 of rows 9 to 15.
  for (int column = x1 + 2; column <= x2 + 1; ++column) shade(column, y2 + 1);
  for (int row = y1 + 1; row <= y2 + 1; ++row) {
    shade(x2 + 1, row);
    shade(x2 + 2, row);
  }
}

namespace {
// Clears the rectangle in fg on bg and leaves the whole screen current.
void ClearRectangle(int x1, int y1, int x2, int y2, int fg, int bg) {
  // The rectangle must be one SetWindow accepts, since ClearWindow blanks whichever window is
  // current.
  SetWindow(x1, y1, x2, y2);
  SetColours(fg, bg);
  ClearWindow();
  SetWindow(kWholeScreen);
}
}  // namespace

void OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, bool shadow) {
  ClearRectangle(x1, y1, x2, y2, fg, bg);
  if (shadow) {
    DrawShadow(x1, y1, x2, y2);
  } else {
    SetPlainColours();
    DrawFrame(x1, y1, x2, y2, "", 0);
  }
  // The one-cell margin is left even when no frame was drawn. The box needs at least three columns
  // and three rows; otherwise SetWindow refuses the inside and the whole screen stays current.
  SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

void OpenTitledWindow(bool divider, int x1, int y1, int x2, int y2, std::string_view title,
                      bool titleBar, bool shadow, int titleFg, int fg, int bg) {
  ClearRectangle(x1, y1, x2, y2, fg, bg);
  if (title.empty() || titleBar) {
    DrawFrame(x1, y1, x2, y2, "", 0);
  } else {
    DrawFrame(x1, y1, x2, y2, title, titleFg);
  }
  if (!title.empty() && titleBar) {
    // DrawFrame has put CurrentAttr back, so the separator and the bar's title come out in fg on
    // bg.
    PutCell(x1, y1 + 2, kLeftTee, CurrentAttr);
    PutRun(x1 + 1, y1 + 2, kHorizontal, x2 - x1 - 1);
    PutCell(x2, y1 + 2, kRightTee, CurrentAttr);
    PutText(x1 + CentredColumn((x2 - x1) / 2.0, title.size()), y1 + 1, title, CurrentAttr);
  }
  if (divider) {
    // Drawn after the separator and the frame, because the two tees replace one cell of each.
    PutCell(x2 - 2, y1 + 2, kTopTee, CurrentAttr);
    for (int row = y1 + 3; row < y2; ++row) PutCell(x2 - 2, row, kVertical, CurrentAttr);
    PutCell(x2 - 2, y2, kBottomTee, CurrentAttr);
  }
  if (shadow) DrawShadow(x1, y1, x2, y2);
}

void WriteCentred(int textFg, int fg, int bg, int x1, int row, int x2, std::string_view text) {
  SetColours(fg, bg);
  // GotoXY counts from the window, so these are screen positions only while the whole screen is
  // current. Row 11 here means screen row 12.
  GotoXY(x1 + 1, row + 1);
  WriteText(std::string(std::max(0, x2 - x1 - 1), ' '));
  GotoXY(x1 + CentredColumn((x2 - x1) / 2.0, text.size()), row + 1);
  SetForeground(textFg);
  WriteText(text);
}

void FillBackdrop(int fg, int bg) {
  platform::ShowScreenIfDue();
  // Foreground 15 on background 7 gives 127, or 7Fh. CurrentAttr is neither used nor changed.
  const auto attr = static_cast<std::uint8_t>(fg + 16 * bg);
  std::uint8_t* memory = platform::TextMemory();
  for (int i = 0; i < platform::kTextMemorySize; i += 2) {
    memory[i] = kLightShade;
    memory[i + 1] = attr;
  }
}

void ResetScreenState() {
  window = kWholeScreen;
  cursorX = 1;
  cursorY = 1;
  PlaceHardwareCursor();
  CurrentAttr = 0x07;
  SetCursor(true);
  SavedScreen.fill(0);
  SnowCheck = false;
}

}  // namespace common
