// The message line, screen row 25: errors (beep, yellow on red), messages
// (yellow on black) and prompts. Only the first 77 characters of a text are
// shown, between a leading and a trailing blank. With wait, the text stays
// 3 seconds and the row is then blanked; otherwise it stays until something
// overwrites it. The window and CurrentAttr are kept unless said otherwise.
#pragma once

#include <string_view>

namespace common {

constexpr int kMessageRow = 25;
constexpr int kMessageWidth = 77;
constexpr unsigned kMessageWaitMs = 3000;

// Beep, then text in yellow on red.
void ShowError(std::string_view text, bool wait);
// Text in yellow on black, no beep.
void ShowMessage(std::string_view text, bool wait);
// Text in yellow on black padded with blanks up to column 71; leaves
// CurrentAttr light red on black for the answer field the caller opens next
// on that row (the window is kept).
void ShowPrompt(std::string_view text);
// Cursor to (1, 25), red on black, the rest of that row blanked (the caller
// makes the whole screen the current window first).
void ClearStatusLine();

}  // namespace common
