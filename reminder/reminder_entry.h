// The entry window in which a reminder is added or changed: four fields
// (message, date, time, code) under a heading that tells what to type,
// checked together when the user accepts.
#pragma once

#include <string>
#include <string_view>

namespace reminder {

constexpr std::string_view kIncompleteEntry = "Incomplete Entry";

// The four edit fields, as typed and, once accepted, as stored: the date
// dd/mm/yy or empty, the time hh:mm or empty, the code four digits.
struct ReminderEntry {
  std::string Message;
  std::string Date;
  std::string Time;
  std::string Code;
};

// Clears the list area and opens the entry window (columns 6-74, rows 6-17)
// with its labels and the blank field bands; the whole screen is the
// current window afterwards. Also the backdrop of an empty list.
void DrawEntryWindow();

// Replaces the menu bar on row 24 with the keys of the entry window:
// F1 Help, F2 Accept, F3 Calendar.
void DrawEntryBottomLine();

// Writes the four fields' texts into their bands (Update shows the current
// reminder this way before editing starts).
void WriteEntryFields(const ReminderEntry& entry);

// Edits the four fields in turn, starting at the message. Up or Ctrl-E goes
// to the previous field, Tab, Enter, Ctrl-X or Down to the next (both
// wrapping); F3 opens the date picker (in the date field its date, when one
// is chosen, is taken as if typed and Enter pressed). Enter in the code
// field or F2 anywhere checks the entry: a message is required, a date must
// be valid and not before today, a time valid; the first field that fails
// is edited again. An empty code becomes 0999, others get leading zeros.
// Returns true when the entry was accepted (fields normalised), false after
// Esc. The message line is cleared at the end.
bool EnterReminder(ReminderEntry& entry);

}  // namespace reminder
