// The three commands of the menu bar, each working on the reminders in
// memory; the list is redrawn by the caller afterwards.
#pragma once

#include <string_view>

#include "reminder/reminder_list.h"

namespace reminder {

constexpr std::string_view kNoMoreSpace = "No more space left for reminders - 20 maximum";
constexpr std::string_view kConfirmDelete = "Are you sure you want to delete this reminder (Y/N) ?";

// Add: refused with kNoMoreSpace when ReminderCount is 20 or more.
// Otherwise the entry window with empty fields; an accepted reminder goes
// into slot 1 of an empty list, else into its place in key order.
void AddReminder(ReminderList& list);

// Update: the entry window with the Cursor reminder's fields; an accepted
// change replaces it and takes its place in key order.
void UpdateReminder(ReminderList& list);

// Delete: after Y to kConfirmDelete the Cursor reminder is removed; the
// list becomes Empty when it was the only one, and the Cursor moves up when
// it was on the last line.
void DeleteReminder(ReminderList& list);

}  // namespace reminder
