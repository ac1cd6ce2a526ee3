// The calendar lines against std::chrono's calendar: the day placement is
// worked out here from the weekday of every date, not from the program's
// own day-of-week arithmetic.
#include "calendar/calendar_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace calendar {
namespace {

namespace chr = std::chrono;

const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kQuarters[] = {
    "     January         February           March            April    ",
    "       May             June             July             August   ",
    "    September         October          November         December  "};

// The week row of weekday (1 Monday) for the four months of quarter (1-3),
// placing every date of each month by its ISO weekday; the sixth calendar
// week goes into the first week's cells.
std::string ExpectedWeekRow(int year, int quarter, int weekday) {
  std::string row = std::string(" ") + kWeekdays[weekday - 1];
  for (int i = 0; i < 4; ++i) {
    const int month = 4 * (quarter - 1) + i + 1;
    std::string cells[5] = {"   ", "   ", "   ", "   ", "   "};
    const chr::year_month ym{chr::year{year}, chr::month(static_cast<unsigned>(month))};
    const unsigned firstIso = chr::weekday(chr::sys_days(ym / 1)).iso_encoding();
    const unsigned last = static_cast<unsigned>((ym / chr::last).day());
    for (unsigned d = 1; d <= last; ++d) {
      const chr::year_month_day date = ym / chr::day(d);
      if (chr::weekday(chr::sys_days(date)).iso_encoding() != static_cast<unsigned>(weekday)) {
        continue;
      }
      const unsigned week = (d - 1 + firstIso - 1) / 7;  // 0-5
      char cell[4];
      (void)std::snprintf(cell, sizeof cell, "%3u", d);
      EXPECT_EQ(cells[week % 5], "   ") << "two days in one cell: " << year << "-" << month;
      cells[week % 5] = cell;
    }
    for (const std::string& c : cells) row += c;
    if (i < 3) row += "  ";
  }
  return row;
}

// The whole 10080-byte image for the period from firstYear.
CalendarLineArray ExpectedLines(int firstYear) {
  CalendarLineArray lines{};
  for (int n = 1; n <= kCalendarLineCount; ++n) {
    const int year = firstYear + (n - 1) / 27;
    const int k = (n - 1) % 27 + 1;
    const std::string y = std::to_string(year);
    std::string text;
    if (k == 1) {
      text = " " + std::string(32, '-') + " " + y + " " + std::string(32, '-');
    } else if (k == 2 || k == 11 || k == 20) {
      text = " " + y + kQuarters[(k - 2) / 9];
    } else if (k == 10 || k == 19) {
      text = std::string(71, ' ');
    } else {
      text = ExpectedWeekRow(year, (k - 3) / 9 + 1, (k - 3) % 9 + 1);
    }
    lines[n - 1].Assign(text);
  }
  return lines;
}

class CalendarLinesTest : public ::testing::TestWithParam<int> {};

TEST_P(CalendarLinesTest, BytesMatchAnIndependentCalendarForEveryMonth) {
  const int firstYear = GetParam();
  CalendarLineArray built;
  std::memset(static_cast<void*>(built.data()), 0xAA,
              sizeof built);  // the fill must clear every byte
  FillCalendarLines(firstYear, built);
  const CalendarLineArray expected = ExpectedLines(firstYear);
  for (int n = 1; n <= kCalendarLineCount; ++n) {
    ASSERT_EQ(0, std::memcmp(&built[n - 1], &expected[n - 1], sizeof(CalendarLine)))
        << "line " << n << "\n  built:    \"" << built[n - 1].str() << "\"\n  expected: \""
        << expected[n - 1].str() << "\"";
  }
}

// 1991 holds the leap year 1992, 1999 the century leap year 2000, 2025 the
// period of a start in 2026.
INSTANTIATE_TEST_SUITE_P(Periods, CalendarLinesTest, ::testing::Values(1991, 1999, 2025));

// Hand-checked week rows: the sixth-week rule and the short Februaries.
TEST(CalendarLinesTest, SixthWeekAndFebruaryRows) {
  struct Case {
    int year, quarter, weekday;
    int month;  // position 1-4 in the quarter
    const char* cells;
  } cases[] = {
      {2022, 1, 1, 1, " 31  3 10 17 24"},  // January 2022 starts on a Saturday
      {2022, 1, 6, 1, "  1  8 15 22 29"},
      {2022, 2, 1, 1, " 30  2  9 16 23"},  // May 2022 starts on a Sunday
      {2022, 2, 2, 1, " 31  3 10 17 24"},
      {2022, 2, 3, 1, "     4 11 18 25"},
      {2022, 2, 1, 3, "     4 11 18 25"},  // July 2022 starts on a Friday
      {2022, 2, 7, 3, "  3 10 17 24 31"},
      {2016, 1, 1, 2, "  1  8 15 22 29"},  // February 2016: leap, from a Monday
      {2021, 1, 1, 2, "  1  8 15 22   "},  // February 2021: four weeks exactly
      {2021, 1, 7, 2, "  7 14 21 28   "},
  };
  for (const Case& c : cases) {
    const std::string row = WeekRow(c.year, c.quarter, c.weekday);
    ASSERT_EQ(row.size(), 70u);
    EXPECT_EQ(row.substr(4 + 17 * (c.month - 1), 15), c.cells)
        << c.year << " quarter " << c.quarter << " weekday " << c.weekday;
  }
}

TEST(CalendarLinesTest, TheLastFiveLinesOpenTheSixthYear) {
  CalendarLineArray lines;
  FillCalendarLines(2025, lines);
  EXPECT_EQ(lines[135].str(), YearBanner(2030));
  EXPECT_EQ(lines[136].str(),
            " 2030     January         February           March            April    ");
  EXPECT_EQ(lines[137].str().substr(0, 4), " Mon");
  EXPECT_EQ(lines[138].str().substr(0, 4), " Tue");
  EXPECT_EQ(lines[139].str().substr(0, 4), " Wed");
  EXPECT_EQ(lines[139].str(), WeekRow(2030, 1, 3));
}

}  // namespace
}  // namespace calendar
