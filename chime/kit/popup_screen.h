// Direct screen writes of a resident program, made over the real terminal
// of the hosted session. Rows and columns count from 0; attributes are PC
// attribute bytes, characters code page 437. Writes outside the session do
// nothing.
#pragma once

#include <cstdint>

namespace chime::kit {

// Copies rows x columns cells (character and attribute each) into buffer,
// characters the code page lacks as '?'.
void SaveBlock(int row, int column, int rows, int columns, std::uint8_t* buffer);
// Puts the block back. The emulator knows every cell exactly (also what
// code page 437 cannot hold), so the block is redrawn from it; buffer is
// the one SaveBlock filled.
void RestoreBlock(int row, int column, int rows, int columns, const std::uint8_t* buffer);

// A single-line box (DAh BFh C0h D9h C4h B3h) round the block.
void DrawBox(int row, int column, int rows, int columns, std::uint8_t attribute);
// The block filled with ch.
void FillBlock(int row, int column, int rows, int columns, std::uint8_t ch, std::uint8_t attribute);
// A NUL-terminated text from (row, column) on, cut at the screen's edge.
void WriteText(int row, int column, const char* text, std::uint8_t attribute);

// True once after each change of the terminal's size while the cursor is
// hidden for a pop-up: the whole screen has then been redrawn from what the
// interrupted program drew, at the new size, and the pop-up is gone.
bool ScreenResized();

// Shape 2020h: the cursor is hidden; its shape, position and the terminal's
// modes are remembered and come back with RestoreCursor.
constexpr std::uint16_t kHiddenCursorShape = 0x2020;
void HideCursor();
void RestoreCursor();

}  // namespace chime::kit
