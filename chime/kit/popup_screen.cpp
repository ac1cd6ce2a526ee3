/*
 * Turns code page 437 characters into UTF-8 runs and hands them, with their attribute, to the
 * terminal host's overlay. Reading goes the other way, from the emulator's cells into the caller's
 * buffer. HideCursor and RestoreCursor begin and end the overlay.
 */
#include "chime/kit/popup_screen.h"

#include <string>

#include "chime/kit/terminal_host.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace chime::kit {

namespace {

std::string Glyph(std::uint8_t ch) {
  std::string s;
  platform::AppendUtf8(s, platform::Cp437ToUnicode(ch));
  return s;
}

std::string Repeat(std::uint8_t ch, int n) {
  // n counts characters, not bytes: 0xC4 is U+2500, three bytes in UTF-8, so four of them make 12
  // bytes.
  std::string g = Glyph(ch), s;
  for (int i = 0; i < n; ++i) s += g;
  return s;
}

}  // namespace

void SaveBlock(int row, int column, int rows, int columns, std::uint8_t* buffer) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Cells lie row by row, two bytes each, so the buffer needs 2 * rows * columns bytes; in a
      // block 10 columns wide, row 1, column 2 starts at byte 24.
      std::uint8_t* cell = buffer + 2 * (r * columns + c);
      detail::EmulatorCell(row + r, column + c, cell[0], cell[1]);
    }
  }
}

void RestoreBlock(int row, int column, int rows, int columns, const std::uint8_t*) {
  detail::OverlayRestore(row, column, rows, columns);
}

void DrawBox(int row, int column, int rows, int columns, std::uint8_t attribute) {
  // A smaller block has no room for the four corners, and columns - 2 would be negative.
  if (rows < 2 || columns < 2) return;
  detail::OverlayPut(row, column, Glyph(0xDA) + Repeat(0xC4, columns - 2) + Glyph(0xBF), attribute);
  for (int r = row + 1; r < row + rows - 1; ++r) {
    detail::OverlayPut(r, column, Glyph(0xB3), attribute);
    detail::OverlayPut(r, column + columns - 1, Glyph(0xB3), attribute);
  }
  detail::OverlayPut(row + rows - 1, column, Glyph(0xC0) + Repeat(0xC4, columns - 2) + Glyph(0xD9),
                     attribute);
}

void FillBlock(int row, int column, int rows, int columns, std::uint8_t ch,
               std::uint8_t attribute) {
  for (int r = row; r < row + rows; ++r)
    detail::OverlayPut(r, column, Repeat(ch, columns), attribute);
}

void WriteText(int row, int column, const char* text, std::uint8_t attribute) {
  int screenColumns = 0, screenRows = 0;
  detail::TerminalSize(screenColumns, screenRows);
  std::string s;
  // Starting at or past the right edge leaves s empty, and then nothing is drawn.
  for (int c = column; *text && c < screenColumns; ++c, ++text) {
    s += Glyph(static_cast<std::uint8_t>(*text));
  }
  if (!s.empty()) detail::OverlayPut(row, column, s, attribute);
}

bool ScreenResized() {
  return detail::TakeSizeChange();
}

void HideCursor() {
  detail::OverlayBegin();
}
void RestoreCursor() {
  detail::OverlayEnd();
}

}  // namespace chime::kit
