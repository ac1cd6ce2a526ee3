/*
 * Turns the reminder table into screen lines and keeps Cursor and ReminderCount in step with them.
 * ShowList has to run after each change of the table, because MoveListCursor wraps by the count it
 * leaves; a move itself rewrites just two lines.
 */
#include "reminder/reminder_list.h"

#include "common/colour_scheme.h"
#include "common/screen.h"
#include "common/text_utils.h"

namespace reminder {

namespace {

// Ten characters, as wide as the date column it fills.
constexpr std::string_view kNoDate = "  No date ";
constexpr int kMessageColumns = 51;

std::string RightAligned(std::string_view text, int width) {
  return common::Spaces(width - static_cast<int>(text.size())) + std::string(text);
}

}  // namespace

// The widths add up to kListWidth: 1 + 4 + 10 + 7 + 2 + 51 = 75.
std::string ListLine(const common::ReminderSlot& slot) {
  std::string line = " " + RightAligned(slot.Code.view(), 4);
  if (slot.Date.empty()) {
    line += kNoDate;
  } else {
    line += RightAligned(common::ShownDate(slot), 10);
  }
  line += RightAligned(slot.Time.view(), 7);
  line += "  ";
  line += slot.Message.view();
  line += common::Spaces(kMessageColumns - static_cast<int>(slot.Message.size()));
  return line;
}

void WriteListLine(const ReminderList& list, int i, bool highlighted) {
  using common::ColourTable;
  if (highlighted) {
    common::SetColours(ColourTable[4], ColourTable[5]);
  } else {
    common::SetColours(ColourTable[1], ColourTable[0]);
  }
  common::SetWindow(common::kWholeScreen);
  common::GotoXY(kListColumn, i + kListTopRow - 1);
  common::WriteText(ListLine(list.Slots[i - 1]));
}

void ClearListArea() {
  common::SetWindow(2, 4, 79, 23);
  common::SetColours(common::ColourTable[1], common::ColourTable[0]);
  common::ClearWindow();
  common::SetWindow(common::kWholeScreen);
}

void ShowList(ReminderList& list) {
  list.ReminderCount = 0;
  if (list.Empty) return;
  ClearListArea();
  int count = 0;
  while (count < common::kMaxReminders && !list.Slots[count].Message.empty()) {
    ++count;
    WriteListLine(list, count, false);
  }
  list.ReminderCount = count;
  // After the last of five lines is deleted, Cursor 5 becomes 4. With no lines it becomes 0, which
  // is no slot, hence the check before highlighting.
  if (list.Cursor < 1 || list.Cursor > count) list.Cursor = count;
  if (count > 0) WriteListLine(list, list.Cursor, true);
}

void MoveListCursor(ReminderList& list, int step) {
  if (list.ReminderCount == 0) return;
  WriteListLine(list, list.Cursor, false);
  list.Cursor += step;
  if (list.Cursor < 1) list.Cursor = list.ReminderCount;
  if (list.Cursor > list.ReminderCount) list.Cursor = 1;
  WriteListLine(list, list.Cursor, true);
}

}  // namespace reminder
