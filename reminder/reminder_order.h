// The order of the reminder list: the slots in use are kept in ascending
// order of a text key built from their date and time, and every change moves
// slots so that this stays true.
#pragma once

#include <string>
#include <string_view>

#include "common/reminder_record.h"

namespace reminder {

// Sort key of a reminder (up to 12 characters): century, two-digit year,
// month, day, hour and minutes, each taken from the texts by position (year
// characters 7-8 of date, month 4-5, day 1-2; hour characters 1-2 of time,
// minutes 4-5; a part beyond the end of its text is empty). The century is
// "20" when the year text is below "80" as a text (so an empty year too),
// otherwise "19". A reminder without a date and time 10:30 has the key
// "201030"; without date and time, "20". Keys are compared as texts.
std::string SortKey(std::string_view date, std::string_view time);
std::string SortKey(const common::ReminderSlot& slot);

// The number of slots in use: the leading slots with a non-empty message.
int RemindersInUse(const common::ReminderTable& table);

// Inserts slot in key order: before the first slot in use whose key is
// greater, or after the last one (so equal keys keep the order in which
// they were added); the slots from there on move down by one. Returns the
// slot number (from 1) it went into, or 0 and changes nothing when all
// kMaxReminders slots are in use.
int InsertReminder(common::ReminderTable& table, const common::ReminderSlot& slot);

// Removes slot n (from 1; nothing unless it is in use): the following slots
// in use move up by one and the last of them becomes a ClearedSlot. Unused
// slots beyond stay as they are.
void RemoveReminder(common::ReminderTable& table, int n);

}  // namespace reminder
