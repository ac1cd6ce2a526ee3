// The reminder list on the main screen: one line per slot in use on rows 4
// to 23, the current one (Cursor) highlighted, redrawn from the table after
// every operation.
#pragma once

#include <string>

#include "common/reminder_record.h"

namespace reminder {

// The program's reminders in memory.
struct ReminderList {
  common::ReminderTable Slots{};
  // Slots in use as the list last showed them (0-20).
  int ReminderCount = 0;
  // The highlighted line, from 1.
  int Cursor = 1;
  // No reminder in use: nothing loaded, slot 1 empty, or the last deleted.
  bool Empty = true;
};

constexpr int kListColumn = 4;
constexpr int kListTopRow = 4;  // line i is on row i + 3
constexpr int kListWidth = 75;

// The 75 characters of a slot's line: a blank, the code right-aligned in 4
// columns, the date (dd/mm/yy from its parts) right-aligned in 10, or
// "  No date " without one, the time right-aligned in 7, two blanks, and the
// message padded with blanks to 51 columns.
std::string ListLine(const common::ReminderSlot& slot);

// Writes line i (from 1) of the list for slot i: in ColourTable[1] on [0],
// highlighted in [4] on [5].
void WriteListLine(const ReminderList& list, int i, bool highlighted);

// Clears rows 4-23, columns 2-79 in ColourTable[1] on [0].
void ClearListArea();

// Shows the list: ReminderCount becomes 0 and, unless Empty (which leaves
// the list area as it is), the number of lines written after the area is
// cleared; Cursor stays when it is 1..ReminderCount, otherwise it becomes
// ReminderCount; the Cursor line is highlighted.
void ShowList(ReminderList& list);

// Moves the highlight by step (+1 Down, -1 Up), wrapping from the first
// line to the last and back; nothing when the list shows no line.
void MoveListCursor(ReminderList& list, int step);

}  // namespace reminder
