// The reminders the main menu shows after sign-on: the signed-on user's
// active reminders from REM30.DAT in the user's directory, in the file's
// order (the reminder program keeps it sorted by date and time).
//
// Active: a reminder without a date, or one whose date D satisfies
// D - Code days <= today <= D. A reminder the user removed from the display
// keeps the day of its removal in its slot's Mark (yyyymmdd as a number);
// kNotRemoved means it was not removed, and the reminder program writes that
// whenever it adds or changes a reminder, so a change brings it back.
// Nothing but Mark is ever changed in the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/reminder_record.h"

namespace quillbox {

constexpr std::uint32_t kNotRemoved = common::kUnreadMark;

// The slot's date (dd/mm/yy, a year below 80 in the 2000s, as the reminder
// order takes it); nullopt when the slot has no date or one that is not a
// day of the calendar.
std::optional<std::chrono::sys_days> ReminderDate(const common::ReminderSlot& slot);

// Days of warning: the Code digits as a number; 0 for a code that is not one.
int WarningDays(const common::ReminderSlot& slot);

// Whether a slot in use is active on today (a slot whose date is not a day
// of the calendar never is).
bool IsActive(const common::ReminderSlot& slot, std::chrono::sys_days today);

bool IsRemoved(const common::ReminderSlot& slot);
// The Mark of a reminder removed on day: yyyymmdd.
std::uint32_t RemovalMark(std::chrono::sys_days day);

// The slot numbers (from 0) of the active reminders in file order: the
// slots in use (the leading slots with a message), without the removed ones
// unless withRemoved.
std::vector<int> ActiveSlots(const common::ReminderTable& table, std::chrono::sys_days today,
                             bool withRemoved);

// Today by the local clock (the console's, so tests run on a virtual one).
std::chrono::sys_days Today();

// Reads userDir\REM30.DAT into table. False, with nothing to show, when the
// file cannot be opened or is damaged: not exactly one 1440-byte record, or
// a text longer than its field.
bool LoadDueReminders(std::string_view userDir, common::ReminderTable& table);

// Writes table back as the whole REM30.DAT (through the common safe write:
// a failure leaves the old file). Returns 0 or the DOS code (101 for a full
// disk).
int SaveDueReminders(std::string_view userDir, const common::ReminderTable& table);

}  // namespace quillbox
