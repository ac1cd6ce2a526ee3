/*
 * Draws the entry window for one reminder and runs the editing of its four fields until the user
 * accepts or gives up. The table kFields drives both the drawing and the editing, and
 * EnterReminder moves through it by field number. Before an entry is accepted CheckEntry examines
 * it as a whole and names the field to correct. The texts are edited in place in the caller's
 * ReminderEntry.
 */
#include "reminder/reminder_entry.h"

#include "common/colour_scheme.h"
#include "common/date_picker.h"
#include "common/dates.h"
#include "common/field_editor.h"
#include "common/key_codes.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/reminder_record.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "reminder/reminder_help.h"
#include "reminder/reminder_list.h"

namespace reminder {

namespace {

using common::ColourTable;
using common::KeyCode;
using common::KeySet;

// Control characters that work like the Up and Down keys.
constexpr KeyCode kKeyCtrlE = 5;
constexpr KeyCode kKeyCtrlX = 24;

constexpr common::WindowRect kEntryWindow{6, 6, 74, 17};
constexpr int kLabelColumn = 10;
// The band begins one column before the field and is two wider than its text, which leaves a
// coloured blank on either side.
constexpr int kBandColumn = 20;
constexpr int kFieldColumn = 21;
constexpr int kHeadingRow = 6;  // WriteCentred writes on the row below

constexpr std::string_view kCodeWhenEmpty = "999";

// The date picker's corner and clock row, wherever it is opened from.
constexpr int kPickerX = 42;
constexpr int kPickerY = 10;
constexpr int kClockRow = 1;

// The values are the indexes into kFields and also the order in which Enter and Tab move.
// kFieldCount doubles as the answer "accepted" from CheckEntry, so it has to stay last.
enum FieldNo { kMessageField, kDateField, kTimeField, kCodeField, kFieldCount };

// width limits the text that can be typed, while band is the length of the coloured stretch behind
// it.
struct FieldLayout {
  std::string_view label;
  std::string_view heading;
  int row;
  int width;
  int band;
  KeySet allowed;
  bool upperCase;
  int helpTopic;
};

constexpr FieldLayout kFields[kFieldCount] = {
    {"Entry:", "Enter in your reminder message", 9, common::kMessageLength, 49,
     KeySet::Range(32, 186) | KeySet::Range(212, 255), false, kMenuHelpTopic},
    {" Date:", "Date Format ===> dd/mm/yy  (F3 - to get date)", 11, common::kDateLength, 10,
     KeySet::Of("-./") | KeySet::Range('0', '9'), false, kDateTimeHelpTopic},
    {" Time:", "Time Format =====> hh:mm", 13, common::kTimeLength, 7,
     KeySet::Of(":") | KeySet::Range('0', '9'), false, kDateTimeHelpTopic},
    {" Code:", "Number of days warning", 15, common::kCodeLength, 6, KeySet::Range('0', '9'), true,
     kCodeHelpTopic},
};

// Keys that end the editing of one field. EnterReminder decides what each does, and one it does
// not know leads back to the same field.
constexpr KeySet kFieldExitKeys =
    KeySet{kKeyCtrlE,       common::kKeyTab, common::kKeyEnter, kKeyCtrlX,
           common::kKeyEsc, common::kKeyUp,  common::kKeyDown} |
    KeySet::Range(common::kKeyF1, common::kKeyF10);

// Returns a reference into entry, so what is typed changes the entry at once.
std::string& FieldText(ReminderEntry& entry, int field) {
  switch (field) {
    case kMessageField:
      return entry.Message;
    case kDateField:
      return entry.Date;
    case kTimeField:
      return entry.Time;
    default:
      return entry.Code;
  }
}

void SetEditColours() {
  common::SetColours(ColourTable[30], ColourTable[31]);
}

// Pads with blanks to the full width, so that a shorter text wipes out a longer one. The text must
// fit the width of the field.
void WriteField(int field, std::string_view text) {
  const FieldLayout& f = kFields[field];
  SetEditColours();
  common::SetWindow(common::kWholeScreen);
  common::GotoXY(kFieldColumn, f.row);
  common::WriteText(std::string(text) + common::Spaces(f.width - static_cast<int>(text.size())));
}

// Checks the whole entry; returns the field to go on editing, or
// kFieldCount when the entry is accepted.
int CheckEntry(ReminderEntry& entry) {
  if (entry.Code.empty()) entry.Code = kCodeWhenEmpty;
  if (entry.Message.empty()) {
    common::ShowError(kIncompleteEntry, true);
    return kMessageField;
  }
  // The date may stay empty; such a reminder has no day of its own.
  if (!entry.Date.empty()) {
    bool ok = true;
    // Works on a copy, so entry.Date changes only when the date has passed both tests.
    std::string checked = entry.Date;
    std::string year, month, day;
    common::CheckDate(true, ok, checked, year, month, day);
    if (!ok) return kDateField;
    // A year typed with more digits passes the check but would not fit the
    // stored dd/mm/yy, which would then name another year. Refused like any
    // wrong date, the field keeps what the user typed.
    if (checked.size() > static_cast<std::size_t>(common::kDateLength)) {
      common::ShowError(common::kIncorrectDateEntry, true);
      return kDateField;
    }
    entry.Date = checked;
  }
  bool ok = true;
  common::CheckTime(ok, entry.Time);
  if (!ok) return kTimeField;
  // Stores the code with leading zeros, "3" as "0003" and "999" as "0999". The field's width keeps
  // it to 4 characters; a longer code would make the unsigned subtraction wrap round.
  entry.Code = std::string(common::kCodeLength - entry.Code.size(), '0') + entry.Code;
  return kFieldCount;
}

}  // namespace

void DrawEntryWindow() {
  ClearListArea();
  const auto& w = kEntryWindow;
  common::OpenWindow(w.x1, w.y1, w.x2, w.y2, ColourTable[25], ColourTable[24], common::ColourMode);
  common::SetWindow(common::kWholeScreen);
  for (const FieldLayout& f : kFields) {
    common::SetColours(ColourTable[25], ColourTable[24]);
    common::GotoXY(kLabelColumn, f.row);
    common::WriteText(f.label, 9);
    common::WriteText(" ");
    SetEditColours();
    common::GotoXY(kBandColumn, f.row);
    common::WriteText(common::Spaces(f.band));
  }
  common::SetWindow(common::kWholeScreen);
}

void DrawEntryBottomLine() {
  struct Caption {
    std::string_view key, text;
  };
  constexpr Caption kCaptions[] = {{" F1", "Help"}, {" F2", "Accept"}, {" F3", "Calendar"}};

  common::SetWindow(common::kWholeScreen);
  common::GotoXY(3, 24);
  common::SetColours(ColourTable[3], ColourTable[0]);
  common::WriteChar(180);
  for (const Caption& c : kCaptions) {
    common::SetColours(ColourTable[18], ColourTable[16]);
    common::WriteText(c.key);
    common::SetColours(ColourTable[17], ColourTable[16]);
    common::WriteText("-");
    common::WriteText(c.text);
    common::WriteText(" ");
  }
  common::SetColours(ColourTable[3], ColourTable[0]);
  // The line is then drawn on from wherever the captions ended up to column 79, so a longer
  // caption needs no other change.
  common::WriteChar(195);
  while (common::WhereX() <= 79) common::WriteChar(196);
}

// Needed before an existing reminder is edited, because EnterReminder shows one field at a time
// and the others would look empty.
void WriteEntryFields(const ReminderEntry& entry) {
  WriteField(kMessageField, entry.Message);
  WriteField(kDateField, entry.Date);
  WriteField(kTimeField, entry.Time);
  WriteField(kCodeField, entry.Code);
}

// Returns true when the entry is accepted and false after Escape. Since entry is edited in place,
// it may hold half-finished changes after false, and the caller must then drop it.
bool EnterReminder(ReminderEntry& entry) {
  int field = kMessageField;
  bool accepted = false;
  for (;;) {
    const FieldLayout& f = kFields[field];
    common::SetWindow(common::kWholeScreen);
    const auto& w = kEntryWindow;
    common::WriteCentred(ColourTable[26], ColourTable[25], ColourTable[24], w.x1, kHeadingRow, w.x2,
                         f.heading);
    // The heading was written in colours of its own, so the field's colours are set again before
    // editing.
    SetEditColours();
    KeyCode key = 0;
    std::string& text = FieldText(entry, field);
    common::EditField(text, f.width, kFieldColumn, f.row,
                      {.allowed = f.allowed,
                       .exitKeys = kFieldExitKeys,
                       .upperCase = f.upperCase,
                       .clockRow = kClockRow,
                       .helpTopic = f.helpTopic},
                      key);

    if (key == common::kKeyF3) {
      const std::string picked = common::DatePicker(kPickerX, kPickerY, kClockRow);
      // The calendar opens from any field, but a picked date is used only in the date field.
      // Otherwise, or when nothing was picked, editing goes on in the same field.
      if (field != kDateField || picked.empty()) continue;
      text = picked;
      WriteField(kDateField, text);
      // A picked date counts as entered, so the switch below moves on to the time.
      key = common::kKeyEnter;
    }
    // Leaving the code empty gives 999 whichever key ends the field.
    if (field == kCodeField && text.empty()) text = kCodeWhenEmpty;

    if (key == common::kKeyEsc) break;
    // F2 accepts from any field, Enter only from the last one; elsewhere Enter moves on.
    if (key == common::kKeyF2 || (key == common::kKeyEnter && field == kCodeField)) {
      field = CheckEntry(entry);
      // kFieldCount is no index into kFields, so the loop has to end here before the next pass
      // uses it.
      if (field == kFieldCount) {
        accepted = true;
        break;
      }
      // Skips the switch below, since Enter would otherwise move on from the field that needs
      // correcting.
      continue;
    }
    switch (key) {
      case kKeyCtrlE:
      case common::kKeyUp:
        // Adding kFieldCount keeps the result from going negative: from the first field, (0 + 4 -
        // 1) % 4 gives 3, the last one.
        field = (field + kFieldCount - 1) % kFieldCount;
        break;
      case common::kKeyTab:
      case common::kKeyEnter:
      case kKeyCtrlX:
      case common::kKeyDown:
        // Wraps from the last field to the first, (3 + 1) % 4 = 0. Enter on the code field does
        // not get here, as it was handled as an acceptance above.
        field = (field + 1) % kFieldCount;
        break;
      default:  // F4-F10: the same field again
        break;
    }
  }
  common::SetWindow(common::kWholeScreen);
  common::ClearStatusLine();
  return accepted;
}

}  // namespace reminder
