// Dates and times as the suite types and keeps them: dates as dd/mm/yy text
// (the year within its century), times as hh:mm; the checks that normalise
// typed input and the calendar arithmetic behind them.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The texts the checks show on the message line.
inline constexpr std::string_view kIncorrectDateEntry = "Incorrect date entry";
inline constexpr std::string_view kOldDateEntered = "Old date entered";
inline constexpr std::string_view kInvalidDateEntered = "Invalid date entered";
inline constexpr std::string_view kIncorrectTimeEntry = "Incorrect time entry";

// Days of `month` (1-12) in `year` (two- or four-digit): February has 29
// whenever the year is divisible by 4 (no century rule). 0 for a month
// outside 1-12.
int DaysInMonth(int month, int year);

// Day of the week of a date with the full year (1992, not 92) in the
// Gregorian calendar: 1 Monday .. 7 Sunday.
int DayOfWeek(int year, int month, int day);

// The year within its century: minus 1900 below 2000, minus 2000 from 2000
// on; a year below 1900 is taken as already reduced.
int ShortYear(int year);

// "dd/mm/yy": a full year is reduced as ShortYear does; each part below 10
// gets a leading zero.
std::string FormatDate(int day, int month, int year);

// Checks the typed date `s` (parts separated by "/", "-" or ".", one- or
// two-digit). On success ok is true, s becomes dd/mm/yy (the year kept as
// typed, so 1992 stays 1992) and yearS, monthS, dayS hold the parts as
// two-digit texts. Otherwise ok is false, the reason is shown on the
// message line ("Incorrect date entry", "Old date entered" when noPast and
// the date lies before today, "Invalid date entered") with a beep for 3
// seconds, and s and the parts are left as they were.
void CheckDate(bool noPast, bool& ok, std::string& s, std::string& yearS, std::string& monthS,
               std::string& dayS);

// First + "/" + second + "/" + third when all three are non-empty, else "".
std::string JoinDate(std::string_view first, std::string_view second, std::string_view third);

// Checks the typed time `s` (hours, optionally ":" and minutes). An empty s
// is left alone and ok is not changed. A valid time becomes hh:mm and ok
// true; otherwise ok is false and "Incorrect time entry" is shown as above.
void CheckTime(bool& ok, std::string& s);

// "Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sept", "Oct",
// "Nov", "Dec"; "" for a month outside 1-12.
std::string MonthName(int month);

// "Sunday" .. "Saturday" for DayOfWeek's 1..7 (7 as Sunday); "" otherwise.
std::string DayName(int dayOfWeek);

// Day name, two blanks, the day without leading zero, a blank, MonthName, a
// blank and the year as passed: "Monday  21 Dec 1992".
std::string LongDate(int year, int month, int day);

// LongDate of today's system date.
std::string TodayLong();

}  // namespace common
