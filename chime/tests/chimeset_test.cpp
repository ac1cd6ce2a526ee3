#include "chime/chimeset.h"

#include <gtest/gtest.h>

#include <cstdio>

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
  // A year before 1980 lands on 31 December 1979: due at once.
  EXPECT_LT(ParseChimeset("01/02/75 10:30 x").seconds, 315532800);
}

TEST(Chimeset, PrintedNumberEqualsTheWritersRuleFor1980To1999) {
  const int times[][2] = {{0, 0}, {7, 5}, {12, 30}, {23, 59}};
  for (int year = 80; year <= 99; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        for (const auto& t : times) {
          char line[40];
          std::snprintf(line, sizeof line, "%02d/%02d/%02d %02d:%02d x", day, month, year, t[0],
                        t[1]);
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
