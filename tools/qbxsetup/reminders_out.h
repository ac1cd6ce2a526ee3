// qbxsetup reminders: a user's REM30.DAT for the calendar programs of the
// Linux desktop, as iCalendar (RFC 5545, written through libical) or as a
// script of the remind program.
// - A reminder with a date and a time is an event at that floating local
//   time, with a date only an all-day event, without a date a to-do (remind:
//   every day). Its code, the days of warning N, becomes an alarm N days
//   before the start (0: at the start); remind gives it as the delta +N.
// - The UID comes from the user number, the date, the time and the
//   message, and DTSTAMP from the file's own time, so the same file gives
//   the same bytes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/reminder_record.h"

namespace qbxsetup {

extern const char* const kRemindersHelp;

// One reminder of the file, read from its slot.
struct ReminderOut {
  std::string message;               // UTF-8
  int year = 0, month = 0, day = 0;  // year 0: no date
  int hour = -1, minute = 0;         // hour -1: no time
  int warningDays = 0;
  bool warning = false;  // the code is a number
  std::string uid;
};

// The reminders of the slots in use, in slot order, for user number
// userNumber. A date or time that is no date or time is left out, with a
// line on problems.
std::vector<ReminderOut> RemindersOf(const common::ReminderTable& table, int userNumber,
                                     std::vector<std::string>& problems);

// The iCalendar text (CR LF lines) of reminders; stamp is DTSTAMP, seconds
// since 1970 (UTC).
std::string RemindersAsIcs(const std::vector<ReminderOut>& reminders, std::int64_t stamp);

// The remind script of reminders.
std::string RemindersAsRemind(const std::vector<ReminderOut>& reminders);

// A message as remind's MSG shows it as written: "%" and "[" escaped.
std::string RemindText(const std::string& message);

// The command: args are those after "reminders". The exit code: 0, 1 for a
// failure, 2 for a wrong command line.
int RemindersCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qbxsetup
