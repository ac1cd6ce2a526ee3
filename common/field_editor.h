// The line editor behind all typed input, and the Yes/No question on the
// message line.
#pragma once

#include <string>
#include <string_view>

#include "common/key_codes.h"
#include "common/key_set.h"

namespace common {

// Hidden fields show "#" for each character and hold at most this many.
constexpr int kHiddenFieldWidth = 16;

// How a field is edited, beyond where it is and what it holds; written with
// the names at the call (EditField(s, 8, x, y, {.allowed = kDigits,
// .exitKeys = {kKeyEnter, kKeyEsc}, .clockRow = 1}, key)).
struct FieldOptions {
  KeySet allowed;            // the characters that may be typed
  KeySet exitKeys;           // the keys that end the edit
  bool upperCase = false;    // typed a-z become A-Z
  bool cursorAtEnd = false;  // the cursor starts after the text, not on its first character
  int clockRow = 0;          // as GetKey's: 0 no clock, 1 row 2, otherwise row 4
  int helpTopic = 0;         // what F1 shows
  bool hidden = false;       // a password field
};

// Edits s in a field of maxLen (at most 255) columns at (x, y) of the current
// window, in CurrentAttr, until a key of exitKeys (compared with a-z
// upper-cased) is pressed; that key, upper-cased, comes back in exitKey.
//
// Editing keys: Home/Ctrl-A and End/Ctrl-F to the start and after the end,
// Right/Ctrl-D and Left/Ctrl-S by one, Del/Ctrl-G and Backspace delete, Ctrl-Y
// clears right of the cursor, Ins toggles insert mode (a block cursor; the
// underline cursor in overwrite mode, which every edit starts in). Other
// control and extended keys up to 211 are ignored, F1 shows helpTopic's help
// and never reaches the field. Every other key is a character: typed when
// it is in allowed (after upper-casing with upperCase), otherwise a beep; in
// insert mode a full field drops its last character. Typing never moves the
// cursor past the last column.
//
// Left in exitKeys ends the edit only when pressed at the first column;
// elsewhere it moves the cursor. The clock runs on clockRow (GetKey).
//
// hidden: a password field (at most kHiddenFieldWidth): the starting text is
// neither shown nor cleared, typed characters show as "#".
//
// On return s is without trailing blanks, the field shows s and blanks up to
// its width, and the cursor is hidden. A starting s longer than maxLen is
// cut to maxLen.
void EditField(std::string& s, int maxLen, int x, int y, const FieldOptions& options,
               KeyCode& exitKey);

// Asks prompt (its first 77 characters) on the message line in yellow on
// black and waits for Y, N (either case) or Esc; shows "Yes" or "No" after the
// prompt and pauses 200 ms so the answer can be seen. Returns 'Y', 'N' or
// kKeyEsc. The current window is kept; the colours are left light red on
// black and the cursor hidden.
KeyCode AskYesNo(std::string_view prompt, int clockRow, int helpTopic);

// AskYesNo for a question whose answer can throw away what the user typed
// (a record not stored, an edit overwritten): the keys waiting when it is
// shown were typed before it could be seen and are dropped, so only a key
// pressed after it appeared answers it.
KeyCode AskFreshYesNo(std::string_view prompt, int clockRow, int helpTopic);

}  // namespace common
