/*
 * Checks two conversions from calendar date to seconds since 1970, the table writers'
 * DateTimeToSeconds and the kit's ClockToSeconds, against the host's calendar and each other. The
 * writers' rule takes a two-digit year, the kit's a full one. The kit's rule also adds the global
 * ZoneHours, so the tests set it before they convert.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "chime/alarm_table.h"
#include "chime/kit/clock_record.h"

namespace chime {
namespace {

std::int32_t KitSeconds(int year, int month, int day, int hour, int minute) {
  kit::ClockRecord c;
  c.Year = static_cast<std::uint16_t>(year);
  c.Month = static_cast<std::uint8_t>(month);
  c.Day = static_cast<std::uint8_t>(day);
  c.Hour = static_cast<std::uint8_t>(hour);
  c.Minute = static_cast<std::uint8_t>(minute);
  kit::ZoneHours = 0;
  return kit::ClockToSeconds(c);
}

// Both rules against the host's own calendar, day by day, then every
// minute of every day: they must agree from 1980 to 2069.
TEST(AlarmSeconds, BothRulesAgreeForEveryMinuteFrom1980To2069) {
  for (int year = 1980; year <= 2069; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        // timegm carries an impossible day over: 31 April becomes 1 May, whose day 1 differs from
        // 31 and is skipped below.
        std::time_t t = timegm(&tm);
        std::tm back{};
        gmtime_r(&t, &back);
        if (back.tm_mday != day) continue;  // no such day
        // Dates after January 2038 exceed a signed 32-bit value, but the end of 2069, 3155759999,
        // fits an unsigned one; hence the casts here.
        auto expected = static_cast<std::uint32_t>(t);
        int yy = year % 100;
        ASSERT_EQ(DateTimeToSeconds(yy, month, day, 0, 0), expected)
            << day << "/" << month << "/" << year;
        ASSERT_EQ(static_cast<std::uint32_t>(KitSeconds(year, month, day, 0, 0)), expected)
            << day << "/" << month << "/" << year;
        for (int hour = 0; hour < 24; ++hour) {
          for (int minute = 0; minute < 60; ++minute) {
            std::uint32_t w = DateTimeToSeconds(yy, month, day, hour, minute);
            std::uint32_t k =
                static_cast<std::uint32_t>(KitSeconds(year, month, day, hour, minute));
            if (w != k || w != expected + hour * 3600u + minute * 60u) {
              FAIL() << day << "/" << month << "/" << year << " " << hour << ":" << minute
                     << " writer " << w << " kit " << k;
            }
          }
        }
      }
    }
  }
}

TEST(AlarmSeconds, KitAddsZoneHoursToTheHour) {
  kit::ClockRecord c;
  c.Year = 1991;
  c.Month = 2;
  c.Day = 1;
  c.Hour = 10;
  c.Minute = 30;
  kit::ZoneHours = 5;
  std::int32_t withZone = kit::ClockToSeconds(c);
  kit::ZoneHours = 0;
  // Hour 10 counts as 15 with the zone at 5, which is 18000 seconds more.
  EXPECT_EQ(withZone - kit::ClockToSeconds(c), 5 * 3600);
  // 7701 days of 86400 seconds make 665366400, and 10:30 adds 37800.
  EXPECT_EQ(kit::ClockToSeconds(c), 665404200);  // 1 February 1991 10:30:00
}

TEST(AlarmSeconds, YearsBefore1980) {
  // The kit lands on 31 December 1979; the writers' rule counts from 1970,
  // so yy 70-79 lie before any DOS clock reading and are due at once.
  std::int32_t kit1975 = KitSeconds(1975, 6, 15, 12, 0);
  // 315532800 is 1 January 1980, 3652 days after 1970, and 315446400 the day before; the lower
  // bound allows one day more.
  EXPECT_GE(kit1975, 315446400 - 86400);
  EXPECT_LT(kit1975, 315532800);
  EXPECT_EQ(DateTimeToSeconds(70, 1, 1, 0, 0), 0u);
  EXPECT_LT(DateTimeToSeconds(79, 12, 31, 23, 59),
            static_cast<std::uint32_t>(KitSeconds(1980, 1, 1, 0, 0)));
}

TEST(AlarmSeconds, UnforeseenMonthsDoNotReachOutsideTheMonthTable) {
  // The writers' rule clamps to the nearest month, 13 to December; the kit's takes both 0 and 99
  // as January.
  EXPECT_EQ(DateTimeToSeconds(91, 0, 1, 0, 0), DateTimeToSeconds(91, 1, 1, 0, 0));
  EXPECT_EQ(DateTimeToSeconds(91, 13, 1, 0, 0), DateTimeToSeconds(91, 12, 1, 0, 0));
  EXPECT_EQ(KitSeconds(1991, 0, 1, 0, 0), KitSeconds(1991, 1, 1, 0, 0));
  EXPECT_EQ(KitSeconds(1991, 99, 1, 0, 0), KitSeconds(1991, 1, 1, 0, 0));
}

}  // namespace
}  // namespace chime
