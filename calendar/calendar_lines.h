// The five-year calendar as ready-made text lines: 140 lines of 72 bytes,
// 27 per year from the year before the current one (banner, then three
// quarters of a month header and seven week rows, Monday to Sunday, with a
// blank line between the quarters), and the first five lines of the sixth
// year. The array is also the calendar file's exact content.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/pstring.h"

namespace calendar {

constexpr int kLineWidth = 71;
constexpr int kCalendarLineCount = 140;
constexpr int kLinesPerYear = 27;

// One line: a length byte (0-71), the text, zeros behind it.
using CalendarLine = platform::PString<kLineWidth>;
using CalendarLineArray = std::array<CalendarLine, kCalendarLineCount>;
static_assert(sizeof(CalendarLine) == 72);
static_assert(sizeof(CalendarLineArray) == 10080);

// The program's lines, 1 to 140 at index 0 to 139; empty until built or
// read.
extern CalendarLineArray CalendarLines;

// Line n (1-140) of CalendarLines.
inline CalendarLine& Line(int n) {
  return CalendarLines[n - 1];
}

// " " + 32 "-" + " " + the year in four digits + " " + 32 "-".
std::string YearBanner(int year);
// " " + the year in four digits + the month names of quarter (1-3).
std::string MonthHeader(int year, int quarter);
// 71 blanks.
std::string BlankLine();
// " " + the weekday's name (1 Monday .. 7 Sunday) + five day cells of 3
// characters for each month of quarter (1-3) in year, two blanks between the
// months. A day of a sixth calendar week (30 or 31) is shown in the empty
// cell of the first week with the same weekday.
std::string WeekRow(int year, int quarter, int weekday);

// Clears all of lines to zero and fills them for the five years from
// firstYear on.
void FillCalendarLines(int firstYear, CalendarLineArray& lines);

}  // namespace calendar
