/*
 * Checks the order of the reminder list without a screen or a file: how a date and a time become a
 * text key, and how inserting and removing keep a table sorted by it. The tables are built through
 * InsertReminder itself, so the removal tests rest on it too. Positions passed to and returned by
 * these functions count from 1, with 0 for a refused insert, while table[i] counts from 0.
 */
#include "reminder/reminder_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace reminder {
namespace {

// In the SortKey test key is the expected sort key; in the lists given to Added it is the message
// of the reminder.
struct KeyCase {
  const char* date;
  const char* time;
  const char* key;
};

TEST(SortKey, CenturyYearMonthDayHourMinutesByPosition) {
  const KeyCase cases[] = {
      {"05/03/93", "10:30", "199303051030"},
      {"01/01/79", "", "20790101"},  // below 80: 20yy
      {"01/01/80", "", "19800101"},  // 80 and above: 19yy
      {"31/12/99", "23:59", "199912312359"},
      {"01/01/00", "08:05", "200001010805"},
      {"", "10:30", "201030"},  // no date: the empty year counts as below 80
      {"", "", "20"},
      {"01/01/1992", "", "20190101"},  // only characters 7-8 are the year
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(SortKey(c.date, c.time), c.key) << c.date << " " << c.time;
  }
}

// Builds a table by adding reminders in the given order; the message of
// each is its name.
common::ReminderTable Added(const std::vector<KeyCase>& reminders) {
  common::ReminderTable table;
  table.fill(common::ClearedSlot());
  for (const KeyCase& r : reminders) {
    // EXPECT is needed here: ASSERT returns without a value, which a function returning a table
    // cannot do.
    EXPECT_NE(InsertReminder(table, common::MakeSlot(r.key, r.date, r.time, "0999")), 0);
  }
  return table;
}

std::vector<std::string> Messages(const common::ReminderTable& table) {
  std::vector<std::string> names;
  for (int i = 0; i < RemindersInUse(table); ++i) names.push_back(table[i].Message.str());
  return names;
}

struct OrderCase {
  const char* what;
  std::vector<KeyCase> added;  // date, time, name
  std::vector<std::string> listed;
};

// Keys order as text, so a short key can fall inside a year: no date at 10:30 gives 201030, after
// 20101231 (3 against 1 at the fifth character) and before 20110101. No date and no time gives 20,
// a prefix of 20000101 and so before it.
TEST(InsertReminder, KeepsTheListInKeyOrder) {
  const OrderCase cases[] = {
      {"days added out of order",
       {{"05/03/93", "", "fifth"}, {"01/03/93", "", "first"}, {"03/03/93", "", "third"}},
       {"first", "third", "fifth"}},
      {"79 is 2079, after 99",
       {{"01/01/79", "", "2079"}, {"01/01/99", "", "1999"}},
       {"1999", "2079"}},
      {"80 is 1980, before 99",
       {{"01/01/99", "", "1999"}, {"01/01/80", "", "1980"}},
       {"1980", "1999"}},
      {"same date and time keep the order added",
       {{"01/02/93", "09:00", "a"}, {"01/02/93", "09:00", "b"}, {"01/02/93", "09:00", "c"}},
       {"a", "b", "c"}},
      {"the time orders one day",
       {{"01/02/93", "14:00", "late"}, {"01/02/93", "", "allday"}, {"01/02/93", "09:00", "early"}},
       {"allday", "early", "late"}},
      {"no date at 10:30 sorts between 2010 and 2011",
       {{"01/01/11", "", "2011"}, {"", "10:30", "nodate"}, {"31/12/10", "", "2010"}},
       {"2010", "nodate", "2011"}},
      {"no date and no time sorts before 2000 and after 1999",
       {{"01/01/00", "", "2000"}, {"31/12/99", "", "1999"}, {"", "", "never"}},
       {"1999", "never", "2000"}},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(Messages(Added(c.added)), c.listed) << c.what;
  }
}

TEST(InsertReminder, RefusesAFullTableAndChangesNothing) {
  std::vector<KeyCase> twenty(common::kMaxReminders, {"01/01/93", "", "x"});
  common::ReminderTable table = Added(twenty);
  const common::ReminderTable before = table;
  EXPECT_EQ(InsertReminder(table, common::MakeSlot("one more", "", "", "0999")), 0);
  EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
}

TEST(RemoveReminder, MovesTheFollowingUpAndClearsTheFreedSlot) {
  common::ReminderTable table =
      Added({{"01/02/93", "", "a"}, {"02/02/93", "", "b"}, {"03/02/93", "", "c"}});
  table[5].Mark = 0x12345678;  // an unused slot beyond is left alone
  // This mark is on b, at index 1; removing position 1 (index 0) brings b and its mark to index 0.
  table[1].Mark = 0x00000001;
  RemoveReminder(table, 1);
  EXPECT_EQ(Messages(table), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(table[0].Mark.Get(), 0x00000001u) << "a moved slot keeps its mark";
  const common::ReminderSlot cleared = common::ClearedSlot();
  EXPECT_EQ(std::memcmp(&table[2], &cleared, sizeof cleared), 0);
  EXPECT_EQ(table[5].Mark.Get(), 0x12345678u);

  // Two reminders are left, so position 3 is one past the last in use.
  RemoveReminder(table, 3);  // not in use: nothing
  EXPECT_EQ(Messages(table), (std::vector<std::string>{"b", "c"}));
}

TEST(RemoveThenInsert, MovesAnUpdatedReminderToItsNewPlace) {
  common::ReminderTable table =
      Added({{"01/02/93", "", "a"}, {"02/02/93", "", "b"}, {"03/02/93", "", "c"}});
  // With a taken out, b and c hold positions 1 and 2, so 9 February goes to 3. Later 31 January,
  // key 19930131, is below 19930202 and goes to 1.
  RemoveReminder(table, 1);
  EXPECT_EQ(InsertReminder(table, common::MakeSlot("a", "09/02/93", "", "0999")), 3);
  EXPECT_EQ(Messages(table), (std::vector<std::string>{"b", "c", "a"}));
  RemoveReminder(table, 3);
  EXPECT_EQ(InsertReminder(table, common::MakeSlot("a", "31/01/93", "", "0999")), 1);
  EXPECT_EQ(Messages(table), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace reminder
