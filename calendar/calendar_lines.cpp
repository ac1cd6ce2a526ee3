/*
 * Computes the calendar text from line numbers: FillCalendarLines splits a number into a year and
 * a place within it, and the place selects the banner, a month header, a blank line or a week row.
 * WeekRow does the date arithmetic, with the common library giving the first weekday and the
 * length of a month.
 */
#include "calendar/calendar_lines.h"

#include <cstdio>

#include "common/dates.h"
#include "common/text_utils.h"

namespace calendar {

CalendarLineArray CalendarLines;

namespace {

// 66 characters behind a blank and a four-digit year make 71, the full line width.
constexpr std::array<std::string_view, 3> kQuarterMonths = {
    "     January         February           March            April    ",
    "       May             June             July             August   ",
    "    September         October          November         December  "};
static_assert(kQuarterMonths[0].size() == 66 && kQuarterMonths[1].size() == 66 &&
              kQuarterMonths[2].size() == 66);

constexpr std::array<std::string_view, 7> kWeekdayNames = {"Mon", "Tue", "Wed", "Thu",
                                                           "Fri", "Sat", "Sun"};

// Day cells per month in a week row: the five calendar weeks a month can
// touch; the sixth week's days share the first week's empty cells.
constexpr int kWeeksShown = 5;
constexpr int kMonthsPerQuarter = 4;

std::string FourDigits(int year) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

std::string DayCell(int day) {
  char text[12];  // any int fits
  (void)std::snprintf(text, sizeof text, "%3d", day);
  return text;
}

}  // namespace

std::string YearBanner(int year) {
  const std::string dashes(32, '-');
  return " " + dashes + " " + FourDigits(year) + " " + dashes;
}

std::string MonthHeader(int year, int quarter) {
  return " " + FourDigits(year) + std::string(kQuarterMonths[quarter - 1]);
}

std::string BlankLine() {
  return std::string(kLineWidth, ' ');
}

std::string WeekRow(int year, int quarter, int weekday) {
  std::string row = " " + std::string(kWeekdayNames[weekday - 1]);
  for (int c = 1; c <= kWeeksShown * kMonthsPerQuarter; ++c) {
    const int month = kMonthsPerQuarter * (quarter - 1) + (c + kWeeksShown - 1) / kWeeksShown;
    const int week = common::KeyIndex(c, kWeeksShown);
    const int first = common::DayOfWeek(year, month, 1);
    // If the 1st is a Saturday (6), Monday (1) of week 1 gives -4, which becomes day 31 after
    // adding 35; Tuesday becomes 32 and its cell stays blank.
    int day = 7 * (week - 1) + (weekday - first) + 1;
    if (day < 1) day += 7 * kWeeksShown;
    row += day > common::DaysInMonth(month, year) ? std::string("   ") : DayCell(day);
    if (c % kWeeksShown == 0 && month % kMonthsPerQuarter != 0) row += "  ";
  }
  return row;
}

void FillCalendarLines(int firstYear, CalendarLineArray& lines) {
  // The bytes behind a text go into the calendar file too, so they must be zero and not left from
  // earlier content.
  for (CalendarLine& line : lines) line.Clear();
  for (int n = 1; n <= kCalendarLineCount; ++n) {
    const int k = common::KeyIndex(n, kLinesPerYear);
    const int year = firstYear + (n - 1) / kLinesPerYear;
    // k from 10 to 18 gives 2, so the blank line at 10 counts with the quarter below it.
    const int quarter = (k + 8) / 9;
    // k = 3 and k = 12 both give 1, Monday; the results -1 and 0 fall on lines without a weekday.
    const int weekday = common::KeyIndex(k, 9) - 2;
    CalendarLine& line = lines[n - 1];
    if (k == 1) {
      line = YearBanner(year);
    } else if (k == 2 || k == 11 || k == 20) {
      line = MonthHeader(year, quarter);
    } else if (k == 10 || k == 19) {
      line = BlankLine();
    } else {
      line = WeekRow(year, quarter, weekday);
    }
  }
}

}  // namespace calendar
