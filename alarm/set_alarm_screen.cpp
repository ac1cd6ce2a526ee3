/*
 * Draws the window once, then edits the three fields in a loop where the key that ends an edit
 * decides what comes next. Esc gives up, the movement keys step round the fields, and F2 or Enter
 * in the message field starts the checks. A failed check picks the field to go back to, and the
 * loop goes on with the texts typed so far.
 */
#include "alarm/set_alarm_screen.h"

#include "alarm/alarm_help.h"
#include "common/dates.h"
#include "common/field_editor.h"
#include "common/key_codes.h"
#include "common/key_reader.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"

namespace setalarm {

namespace {

using common::KeySet;

constexpr int kClockRow = 4;  // the clock's row (ShowClock's numbering)
constexpr int kFieldColumn = 17;
constexpr std::string_view kNoTimeEntered = "No Time Entered";
constexpr std::string_view kNoMessage = "No message";
constexpr common::KeyCode kCtrlE = 5;
constexpr common::KeyCode kCtrlX = 24;

enum Field { kTime, kDate, kMessage, kFieldCount };

struct FieldLayout {
  int row;
  const char* label;
  int areaEnd;  // the grey input area runs from column 16 to here
  int capacity;
  const char* hint;  // from column 28
};
// The text starts one column inside the grey area and ends one column before its end: Time has its
// area in columns 16 to 22 and its five characters in 17 to 21. A change of capacity therefore
// needs a matching areaEnd.
constexpr FieldLayout kFields[kFieldCount] = {
    {6, "Time:", 22, 5, "hh:mm"},
    {8, "Date:", 25, 8, "dd/mm/yy"},
    {10, "Message:", 75, 58, nullptr},
};
constexpr int kAreaStart = 16;
constexpr int kHintColumn = 28;

const KeySet kTimeKeys = KeySet::Range('0', '9') | KeySet{':'};
const KeySet kTextKeys = KeySet::Range(32, 186) | KeySet::Range(212, 255);
const KeySet kExitKeys = KeySet{kCtrlE,          common::kKeyTab, common::kKeyEnter, kCtrlX,
                                common::kKeyEsc, common::kKeyUp,  common::kKeyDown} |
                         KeySet::Range(common::kKeyF1, common::kKeyF10);

void DrawScreen(const AlarmColours& c, bool colour) {
  common::OpenTitledWindow(false, 2, 3, 78, 12, "Set Alarm", false, colour, c.title, c.windowText,
                           c.windowBackground);
  std::string today = common::TodayLong();
  common::SetColours(c.windowText, c.windowBackground);
  // Centres the date on column 40: 19 characters give 40 - 20 / 2, so it starts in column 30.
  common::GotoXY(40 - static_cast<int>(today.size() + 1) / 2, 4);
  common::WriteText(today);
  common::ShowClock(true, kClockRow);

  for (const FieldLayout& f : kFields) {
    common::SetColours(c.label, c.windowBackground);
    common::GotoXY(3, f.row);
    common::WriteText(f.label, 12);
    common::WriteText(" ");
    common::SetColours(c.fieldText, c.fieldBackground);
    common::WriteText(common::Spaces(f.areaEnd - kAreaStart + 1));
    if (f.hint) {
      common::SetColours(c.label, c.windowBackground);
      // Fills the gap up to the hint: after Time, 28 - 22 - 1 = 5 blanks cover columns 23 to 27.
      common::WriteText(common::Spaces(kHintColumn - f.areaEnd - 1));
      common::WriteText(f.hint);
    }
  }
}

// The checks of F2 or of Enter in the message field; on failure, the field
// to go back to.
bool Validate(AlarmInput& input, Field& field) {
  if (input.time.empty()) {
    common::ShowError(kNoTimeEntered, true);
    field = kTime;
    return false;
  }
  bool ok = true;
  common::CheckTime(ok, input.time);
  if (!ok) {
    field = kTime;
    return false;
  }
  if (!input.date.empty()) {
    std::string year, month, day;
    common::CheckDate(true, ok, input.date, year, month, day);
    if (!ok) {
      field = kDate;
      return false;
    }
  }
  // Filled in only once the other checks have passed, so a failed check leaves the message field
  // empty.
  if (input.message.empty()) input.message = kNoMessage;
  return true;
}

}  // namespace

bool SetAlarmScreen(const AlarmColours& colours, bool colour, AlarmInput& input) {
  DrawScreen(colours, colour);
  input = {};
  std::string* texts[kFieldCount] = {&input.time, &input.date, &input.message};
  Field field = kTime;
  for (;;) {
    const FieldLayout& f = kFields[field];
    common::SetColours(colours.fieldText, colours.fieldBackground);
    common::KeyCode key = 0;
    common::EditField(*texts[field], f.capacity, kFieldColumn, f.row,
                      {.allowed = field == kTime ? kTimeKeys : kTextKeys,
                       .exitKeys = kExitKeys,
                       .clockRow = kClockRow,
                       .helpTopic = kAlarmHelpTopic},
                      key);
    // Worked out before the field moves below, because Enter in the message field also steps on to
    // Time.
    bool validate = key == common::kKeyF2 || (key == common::kKeyEnter && field == kMessage);
    if (key == common::kKeyEsc) return false;
    if (key == common::kKeyUp || key == kCtrlE) {
      // Adding kFieldCount - 1 steps back without going negative: from Time, (0 + 2) % 3 is
      // Message.
      field = static_cast<Field>((field + kFieldCount - 1) % kFieldCount);
    } else if (key == common::kKeyDown || key == kCtrlX || key == common::kKeyTab ||
               key == common::kKeyEnter) {
      field = static_cast<Field>((field + 1) % kFieldCount);
    }
    // A failed check overwrites field, so the step Enter has just made does not count.
    if (validate && Validate(input, field)) return true;
  }
}

}  // namespace setalarm
