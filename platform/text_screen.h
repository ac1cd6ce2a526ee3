// The PC's text screen: 4000 bytes of text memory in the B800h layout, the
// hardware cursor and the BIOS video state. Drawing code writes the memory
// directly; the console (console.h) shows it whenever the program waits.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTextMemorySize = kScreenColumns * kScreenRows * 2;

constexpr std::uint16_t kCursorHidden = 0x2000;

namespace detail {
// Behind the accessors below, kept inline: drawing a record touches them
// dozens of times.
extern std::uint8_t textMemory[kTextMemorySize];
extern int cursorColumn;
extern int cursorRow;
}  // namespace detail

// Text memory of the displayed page: cell (column c, row r), both from 1, is
// at ((r - 1) * 80 + (c - 1)) * 2, character byte first, attribute second.
inline std::uint8_t* TextMemory() {
  return detail::textMemory;
}

// Shows text memory on the terminal when it was last shown, or the
// program last waited for a key or paused, more than a few tenths of a
// second ago (TerminalConsole::kRefreshMs); nothing otherwise. Drawing
// routines call it once at the start of each call, so that text written
// during long work without key waits (a progress row) reaches the terminal
// a few times a second, each time as it stood between two drawing calls,
// while a screen drawn after a key wait still goes out whole at the next
// wait. The look costs no system call.
void ShowScreenIfDue();

// Offset of cell (column, row) in text memory.
constexpr int CellOffset(int column, int row) {
  return ((row - 1) * kScreenColumns + (column - 1)) * 2;
}

// BIOS video mode (data byte 0040:0049): 3 on a colour terminal, 7 when the
// terminal cannot show colours or NO_COLOR is set.
std::uint8_t VideoMode();
// Number of screen columns (BIOS data byte 0040:004A): always 80.
std::uint8_t ScreenColumns();

// Hardware cursor, in screen coordinates counted from 1.
inline void SetHardwareCursor(int column, int row) {
  detail::cursorColumn = column;
  detail::cursorRow = row;
}
inline int HardwareCursorColumn() {
  return detail::cursorColumn;
}
inline int HardwareCursorRow() {
  return detail::cursorRow;
}

// Cursor shape: high byte first scan line, low byte last; a start byte with
// bit 5 set (kCursorHidden) hides it. Underline and block shapes are told
// apart by the start line (a start below the end's half is a block).
void SetHardwareCursorShape(std::uint16_t shape);
std::uint16_t HardwareCursorShape();

}  // namespace platform
