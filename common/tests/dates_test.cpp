/*
 * Checks the calendar arithmetic, the date texts and the checks on typed dates and times. The pure
 * functions are compared with std::chrono from 1980 to 2099 or with fixed texts. The typed checks
 * show messages and read today's date, so their fixture installs a console that notes row 25 while
 * a message is still up. A refusal is then judged by its message, the ok flag and the text left in
 * s.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/message_line.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"

namespace common {
namespace {

// The in-memory console, noting what row 25 shows while a message waits
// out its 3 seconds (it is blanked again before the check returns).
class MessageConsole : public platform::MemoryConsole {
 public:
  void Delay(unsigned ms) override {
    // The row has to be read before the base class lets the time pass. Shorter delays go through
    // without being noted.
    if (ms >= kMessageWaitMs) messages.push_back(TrimRight(RowText(25)));
    MemoryConsole::Delay(ms);
  }
  std::vector<std::string> messages;
};

class DateCheckTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Replaces the fixture's console, so it has to come after the base SetUp.
    platform::InstallConsole(&messages_);
  }
  // The one message shown, "" for none.
  std::string Message() const {
    // A second message for one input is a failure in itself, so front() is the whole story.
    EXPECT_LE(messages_.messages.size(), 1u);
    return messages_.messages.empty() ? "" : messages_.messages.front();
  }
  // Messages pile up over the rows of a table, so each row has to start with a clean list.
  void Forget() { messages_.messages.clear(); }
  MessageConsole messages_;  // today is Monday 21 December 1992
};

TEST(DaysInMonthTest, FollowsTheGregorianCalendarFrom1980To2099) {
  using namespace std::chrono;
  for (int y = 1980; y <= 2099; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      year_month_day_last last{year{y} / month{m} / std::chrono::last};
      ASSERT_EQ(DaysInMonth(static_cast<int>(m), y), static_cast<int>(unsigned{last.day()}))
          << m << "/" << y;
    }
  }
}

// Every year divisible by four counts as a leap year, hence 29 days for 1900 and for year 0.
// Two-digit years work as they stand: 93 gives 28. A month outside 1 to 12 yields 0 days.
TEST(DaysInMonthTest, KnowsNoCenturyRuleAndNoThirteenthMonth) {
  EXPECT_EQ(DaysInMonth(2, 1900), 29);
  EXPECT_EQ(DaysInMonth(2, 0), 29);
  EXPECT_EQ(DaysInMonth(2, 93), 28);
  EXPECT_EQ(DaysInMonth(0, 92), 0);
  EXPECT_EQ(DaysInMonth(13, 92), 0);
}

TEST(DayOfWeekTest, AgreesWithTheStandardCalendarOnEveryDayFrom1980To2099) {
  using namespace std::chrono;
  for (sys_days d = sys_days{1980y / January / 1}; d <= sys_days{2099y / December / 31};
       d += days{1}) {
    year_month_day ymd{d};
    unsigned sundayFirst = weekday{d}.c_encoding();
    // The standard encoding runs from Sunday 0 to Saturday 6, while DayOfWeek runs from Monday 1
    // to Sunday 7, so only Sunday needs changing.
    int expected = sundayFirst == 0 ? 7 : static_cast<int>(sundayFirst);
    ASSERT_EQ(DayOfWeek(static_cast<int>(ymd.year()), static_cast<int>(unsigned{ymd.month()}),
                        static_cast<int>(unsigned{ymd.day()})),
              expected)
        << static_cast<int>(ymd.year()) << "-" << unsigned{ymd.month()} << "-"
        << unsigned{ymd.day()};
  }
}

TEST(DateTextTest, FormatsNamesAndLongDates) {
  // Only the last two digits of the year are written, with a leading zero: 2005 gives 05, and 92
  // stays 92.
  EXPECT_EQ(FormatDate(5, 6, 1992), "05/06/92");
  EXPECT_EQ(FormatDate(31, 12, 2005), "31/12/05");
  EXPECT_EQ(FormatDate(1, 1, 2000), "01/01/00");
  EXPECT_EQ(FormatDate(1, 1, 92), "01/01/92");
  EXPECT_EQ(MonthName(6), "June");
  EXPECT_EQ(MonthName(7), "July");
  EXPECT_EQ(MonthName(9), "Sept");
  EXPECT_EQ(MonthName(5), "May");
  EXPECT_EQ(MonthName(0), "");
  EXPECT_EQ(MonthName(13), "");
  // Two blanks follow the weekday whether the day has one digit or two; the day itself is not
  // padded.
  EXPECT_EQ(LongDate(1992, 6, 5), "Friday  5 June 1992");
  EXPECT_EQ(LongDate(1992, 12, 21), "Monday  21 Dec 1992");
  EXPECT_EQ(LongDate(1992, 3, 1), "Sunday  1 Mar 1992");
  EXPECT_EQ(JoinDate("21", "12", "92"), "21/12/92");
  // One empty part makes the whole date empty, so no half-filled text such as 21//92 can arise.
  EXPECT_EQ(JoinDate("21", "", "92"), "");
}

TEST_F(DateCheckTest, TodayLongReadsTheSystemDate) {
  EXPECT_EQ(TodayLong(), "Monday  21 Dec 1992");
}

// One typed date and what CheckDate makes of it; noPast asks for dates before today to be refused.
struct DateCase {
  const char* typed;
  bool noPast;
  const char* message;  // "" when accepted
  const char* normal;   // s afterwards
};

TEST_F(DateCheckTest, AcceptsNormalisesOrRefusesTypedDates) {
  const DateCase cases[] = {
      {"1/2/92", false, "", "01/02/92"},
      {"1-2-92", false, "", "01/02/92"},
      {"1.2.92", false, "", "01/02/92"},
      {"01/02/92", false, "", "01/02/92"},
      {"29/2/92", false, "", "29/02/92"},
      {"29/2/00", false, "", "29/02/00"},
      {"1/1/1992", false, "", "01/01/1992"},
      {"+3/4/92", false, "", "03/04/92"},
      {"29/2/93", false, "Invalid date entered", "29/2/93"},
      {"31/4/92", false, "Invalid date entered", "31/4/92"},
      {"1/13/92", false, "Invalid date entered", "1/13/92"},
      {"0/4/92", false, "Invalid date entered", "0/4/92"},
      {"-1/4/92", false, "Invalid date entered", "-1/4/92"},
      {"1/-4/92", false, "Invalid date entered", "1/-4/92"},
      {"1/4/-92", false, "Invalid date entered", "1/4/-92"},
      {"12/ab/92", false, "Incorrect date entry", "12/ab/92"},
      {"12//92", false, "Incorrect date entry", "12//92"},
      {"12/5", false, "Incorrect date entry", "12/5"},
      {"12/5/", false, "Incorrect date entry", "12/5/"},
      {"", false, "Incorrect date entry", ""},
      {"1 /2/92", false, "Incorrect date entry", "1 /2/92"},
      {"21/12/92", true, "", "21/12/92"},
      {"22/12/92", true, "", "22/12/92"},
      {"1/1/93", true, "", "01/01/93"},
      {"20/12/92", true, "Old date entered", "20/12/92"},
      {"30/11/92", true, "Old date entered", "30/11/92"},
      {"31/12/91", true, "Old date entered", "31/12/91"},
      // The past is judged before the day is: an old impossible date is old.
      {"31/4/92", true, "Old date entered", "31/4/92"},
      {"1/1/1992", true, "", "01/01/1992"},
  };
  for (const DateCase& c : cases) {
    Forget();
    // The parts start as letters no date can produce, so a refusal that wrote to one of them would
    // show.
    std::string s = c.typed, year = "y", month = "m", day = "d";
    bool ok = false;
    CheckDate(c.noPast, ok, s, year, month, day);
    SCOPED_TRACE(c.typed);
    // The message starts in column 2, which puts a blank in front of it in the row text.
    EXPECT_EQ(Message(), *c.message ? " " + std::string(c.message) : "");
    EXPECT_EQ(ok, !*c.message);
    EXPECT_EQ(s, c.normal);
    if (ok) {
      // The parts come back normalised too: 1/2/92 gives 01, 02 and 92, which join to the new s.
      EXPECT_EQ(JoinDate(day, month, year), s);
    } else {
      // A refused date leaves all three parts as they were.
      EXPECT_EQ(year + month + day, "ymd");
    }
  }
}

TEST_F(DateCheckTest, ARefusalBeepsAndClearsTheMessageLineAfterThreeSeconds) {
  std::string s = "31/4/92", y, m, d;
  // Starts true, so the refusal has to clear it.
  bool ok = true;
  auto before = messages_.ElapsedMs();
  CheckDate(false, ok, s, y, m, d);
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages_.Tones().size(), 1u);
  EXPECT_EQ(messages_.Tones()[0].hz, 220u);
  // A lower bound, since other delays may add to the message's own wait.
  EXPECT_GE(messages_.ElapsedMs() - before, 3000u);
  EXPECT_EQ(TrimRight(messages_.RowText(25)), "");
  EXPECT_EQ(messages_.AttrAt(2, 25), 0x04);  // the line is left red on black
}

struct TimeCase {
  const char* typed;
  const char* normal;  // s afterwards; the typed text when refused
  bool accepted;
};

TEST_F(DateCheckTest, AcceptsNormalisesOrRefusesTypedTimes) {
  const TimeCase cases[] = {
      {"23:59", "23:59", true},  {"0:00", "00:00", true}, {"7", "07:00", true},
      {"9:5", "09:05", true},    {"12:", "12:00", true},  {"24:00", "24:00", false},
      {"12:60", "12:60", false}, {"930", "930", false},   {"-1:00", "-1:00", false},
      {":30", ":30", false},     {"ab", "ab", false},     {"9:5x", "9:5x", false},
  };
  for (const TimeCase& c : cases) {
    Forget();
    SCOPED_TRACE(c.typed);
    std::string s = c.typed;
    // Starts as the opposite of the expected answer, so a CheckTime that left ok alone would fail
    // on every row.
    bool ok = !c.accepted;
    CheckTime(ok, s);
    EXPECT_EQ(ok, c.accepted);
    EXPECT_EQ(s, c.normal);
    EXPECT_EQ(Message(), c.accepted ? "" : " Incorrect time entry");
  }
}

TEST_F(DateCheckTest, AnEmptyTimeIsLeftAloneAndDoesNotChangeOk) {
  // Both starting values are tried, because a fixed answer of either kind would pass with just one
  // of them.
  for (bool before : {false, true}) {
    std::string s;
    bool ok = before;
    CheckTime(ok, s);
    EXPECT_EQ(ok, before);
    EXPECT_EQ(s, "");
  }
  EXPECT_EQ(Message(), "");
}

}  // namespace
}  // namespace common
