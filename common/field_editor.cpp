#include "common/field_editor.h"

#include <algorithm>

#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace common {

namespace {

KeyCode Upper(KeyCode k) {
  return k >= 'a' && k <= 'z' ? static_cast<KeyCode>(k - 32) : k;
}

// Control keys and the extended keys up to Del are editing keys; the rest,
// extended keys from 212 on included, are characters.
bool IsEditingKey(KeyCode k) {
  return k < 32 || (k >= kKeyF1 && k <= kKeyDel);
}

// One open field: its place on screen and what it shows.
struct Field {
  std::string& s;
  int maxLen;
  int x, y;
  bool hidden;

  // Writes from field column pos on: the text of s from pos (or a "#" for
  // each of its characters), then `blanks` blanks, never past the field's
  // last column, so that a full hidden field does not spill its trailing
  // blank onto the screen beside it.
  void DrawFrom(std::size_t pos, int blanks) const {
    if (pos >= static_cast<std::size_t>(maxLen)) return;
    std::size_t tail = pos < s.size() ? s.size() - pos : 0;
    std::string out = hidden ? std::string(tail, '#') : s.substr(std::min(pos, s.size()));
    out.append(static_cast<std::size_t>(blanks), ' ');
    out.resize(std::min(out.size(), static_cast<std::size_t>(maxLen) - pos));
    GotoXY(x + static_cast<int>(pos), y);
    WriteText(out);
  }

  void Blank(std::size_t pos) const {
    if (pos >= static_cast<std::size_t>(maxLen)) return;
    GotoXY(x + static_cast<int>(pos), y);
    WriteText(std::string(static_cast<std::size_t>(maxLen) - pos, ' '));
  }
};

// Writes text from the cursor on row 25, never into its last column:
// writing there would scroll the whole screen up.
void WriteOnMessageLine(std::string_view text) {
  int room = platform::kScreenColumns - 1 - WhereX() + 1;
  if (room > 0) WriteText(text.substr(0, static_cast<std::size_t>(room)));
}

}  // namespace

void EditField(std::string& s, int maxLen, int x, int y, const FieldOptions& options,
               KeyCode& exitKey) {
  maxLen = std::clamp(maxLen, 0, 255);
  if (s.size() > static_cast<std::size_t>(maxLen)) s.resize(static_cast<std::size_t>(maxLen));
  const KeySet accepted = options.allowed;
  const KeySet exits = options.exitKeys;
  const bool hidden = options.hidden;
  const bool upperCase = options.upperCase;
  Field field{s, maxLen, x, y, hidden};
  bool insert = false;
  SetCursor(true);
  if (!hidden) {
    field.DrawFrom(0, maxLen - static_cast<int>(s.size()));
  }

  std::size_t pos = options.cursorAtEnd ? s.size() : 0;
  KeyCode key = 0;
  for (;;) {
    GotoXY(x + static_cast<int>(pos), y);
    key = GetKey(upperCase, options.clockRow, options.helpTopic);
    bool isExit = exits.Contains(Upper(key));
    if (isExit && key != kKeyLeft) break;

    if (IsEditingKey(key)) {
      switch (key) {
        case kKeyHome:
        case kKeyCtrlA:
          pos = 0;
          break;
        case kKeyEnd:
        case kKeyCtrlF:
          pos = s.size();
          break;
        case kKeyRight:
        case kKeyCtrlD:
          if (pos < s.size()) ++pos;
          break;
        case kKeyLeft:
        case kKeyCtrlS:
          // A Left that moves never ends the edit; at the first column a
          // Left of exitKeys does.
          if (pos > 0) {
            --pos;
            continue;
          }
          break;
        case kKeyDel:
        case kKeyCtrlG:
          if (pos < s.size()) {
            s.erase(pos, 1);
            field.DrawFrom(pos, 1);
          }
          break;
        case kKeyBackspace:
          if (pos > 0) {
            s.erase(pos - 1, 1);
            --pos;
            field.DrawFrom(pos, 1);
          }
          break;
        case kKeyCtrlY:
          field.Blank(pos);
          if (pos < s.size()) s.erase(pos);
          break;
        case kKeyIns:
          insert = !insert;
          SetInsertCursor(insert);
          break;
        default:
          break;
      }
    } else if (pos >= static_cast<std::size_t>(maxLen) || !accepted.Contains(key)) {
      Beep();
    } else {
      if (!insert) {
        if (pos < s.size()) s.erase(pos, 1);
      } else if (s.size() >= static_cast<std::size_t>(maxLen)) {
        s.pop_back();
      }
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<char>(key));
      field.DrawFrom(pos, hidden ? 1 : 0);
      if (pos + 1 < static_cast<std::size_t>(maxLen)) ++pos;
    }

    if (isExit && pos == 0) break;  // a Left of exitKeys at the first column
  }

  field.Blank(s.size());
  exitKey = Upper(key);
  s = TrimRight(s);
  SetCursor(false);
}

namespace {

KeyCode Ask(std::string_view prompt, int clockRow, int helpTopic, bool freshKeys) {
  WindowRect remembered = CurrentWindow();
  SetWindow(kWholeScreen);
  GotoXY(1, kMessageRow);
  SetColours(14, 0);
  std::string line = " ";
  line += prompt.substr(0, kMessageWidth);
  line += "  ";
  WriteOnMessageLine(line);
  SetColours(12, 0);
  ClearToEol();
  SetCursor(true);
  if (freshKeys) platform::DropTypeahead();

  KeyCode key = 0;
  do {
    key = GetKey(true, clockRow, helpTopic);
  } while (key != 'Y' && key != 'N' && key != kKeyEsc);

  if (key == 'Y') WriteOnMessageLine("Yes");
  if (key == 'N') WriteOnMessageLine("No");
  SetCursor(false);
  if (key != kKeyEsc) platform::Delay(200);
  SetWindow(remembered);
  return key;
}

}  // namespace

KeyCode AskYesNo(std::string_view prompt, int clockRow, int helpTopic) {
  return Ask(prompt, clockRow, helpTopic, false);
}

KeyCode AskFreshYesNo(std::string_view prompt, int clockRow, int helpTopic) {
  return Ask(prompt, clockRow, helpTopic, true);
}

}  // namespace common
