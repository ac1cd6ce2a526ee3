#include "chime/chimeset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

namespace chime {
namespace {

TEST(Chimeset, ReadsFixedPositionsWhateverTheSeparators) {
  struct Case {
    const char* line;
    long seconds;
    const char* message;
  };
  const Case cases[] = {
      {"01/02/91 10:30 Meeting", 665404200, "Meeting"},
      {"01-02-91X10.30Meeting", 665404200, "Meeting"},
      {"   01/02/91 10:30    Meeting at noon", 665404200, "Meeting at noon"},
      {"01/02/91 10:30", 665404200, ""},
      {"01/02/91 10:30    ", 665404200, ""},
      // Typed in UTF-8, stored in code page 437; a separator may take two bytes.
      {"01/02/91 10:30 Caf\u00e9 \u00e0 10", 665404200, "Caf\x82 \x85 10"},
      {"01/02/91\u00a010:30 x", 665404200, "x"},
  };
  for (const Case& c : cases) {
    ChimesetAlarm a = ParseChimeset(c.line);
    EXPECT_EQ(a.seconds, c.seconds) << c.line;
    EXPECT_EQ(a.message, c.message) << c.line;
  }
}

TEST(Chimeset, LongMessagesAreCutToSixty) {
  std::string tail(70, 'm');
  EXPECT_EQ(ParseChimeset("01/02/91 10:30 " + tail).message, std::string(60, 'm'));
}

// Not validated, but never read past the command line: a short or odd line
// gives some time and an empty message.
TEST(Chimeset, ShortOrOddCommandLinesGiveSomeTime) {
  for (const char* line : {"", "1", "01/02", "ab/cd/ef gh:ij", "99/99/99 99:99 x"}) {
    ChimesetAlarm a = ParseChimeset(line);
    (void)a.seconds;
    EXPECT_LE(a.message.size(), 60u) << line;
  }
}

// Two-digit years by the century rule, against the C library's own count
// of seconds for the year meant.
TEST(Chimeset, TwoDigitYearsFollowTheCenturyRule) {
  const struct {
    const char* line;
    int year, month, day, hour, minute;
  } cases[] = {
      {"01/01/27 09:15 x", 2027, 1, 1, 9, 15},  {"31/12/79 23:59 x", 2079, 12, 31, 23, 59},
      {"01/01/80 00:00 x", 1980, 1, 1, 0, 0},   {"31/12/99 23:59 x", 1999, 12, 31, 23, 59},
      {"29/02/00 12:00 x", 2000, 2, 29, 12, 0}, {"01/03/24 06:30 x", 2024, 3, 1, 6, 30},
  };
  for (const auto& c : cases) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    // As the table holds it: unsigned 32-bit (the printed number is signed).
    EXPECT_EQ(static_cast<AlarmSeconds>(ParseChimeset(c.line).seconds),
              static_cast<AlarmSeconds>(timegm(&tm)))
        << c.line;
  }
}

// The alarm program's rule agrees where both read the year alike: 1980-2069.
TEST(Chimeset, PrintedNumberEqualsTheWritersRuleFor1980To2069) {
  const int times[][2] = {{0, 0}, {7, 5}, {12, 30}, {23, 59}};
  for (int y = 80; y <= 169; ++y) {
    const int year = y % 100;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        for (const auto& t : times) {
          char line[40];
          (void)std::snprintf(line, sizeof line, "%02d/%02d/%02d %02d:%02d x", day, month, year,
                              t[0], t[1]);
          ASSERT_EQ(static_cast<AlarmSeconds>(ParseChimeset(line).seconds),
                    DateTimeToSeconds(year, month, day, t[0], t[1]))
              << line;
        }
      }
    }
  }
}

}  // namespace
}  // namespace chime
