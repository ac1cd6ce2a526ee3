/*
 * Checks which reminders count as due on a given day, and how the table of reminders is loaded
 * from REM30.DAT and saved again. The rule tests build slots in memory and pass the day in, so
 * neither a clock nor a file is involved. The file tests write raw bytes into a scratch directory,
 * call the load and save functions on it and compare the raw bytes afterwards. That comparison
 * shows changes which a look at the loaded fields would miss.
 */
#include "quillbox/due_reminders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/reminder_record.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"

namespace quillbox {
namespace {

using namespace std::chrono;

// A fixed day, so that results do not depend on when the tests run. The number 20300615 in the
// mark tests is this same day.
constexpr sys_days kToday = sys_days{2030y / June / 15};

// Gives the stored form dd/mm/yy with the year cut to two digits, so 15 June 2030 becomes
// "15/06/30".
std::string Date(sys_days d) {
  const year_month_day ymd{d};
  char text[16];
  (void)std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(ymd.day()),
                      static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()) % 100);
  return text;
}

struct ActiveCase {
  const char* what;
  int inDays;  // the date from today; kNoDate for none
  const char* code;
  bool active;
};
// Lies outside the real offsets in the table, which run from -1 to 999, so it cannot be taken for
// a date.
constexpr int kNoDate = 1000;

// A dated reminder is active while the days left lie between 0 and its code, both included: code 3
// covers a date 3 days ahead but not 4. A past date is inactive even with code 999, and no date
// means active whatever the code.
TEST(IsActive, FromCodeDaysBeforeTheDateToTheDate) {
  const ActiveCase cases[] = {
      {"no date, any code", kNoDate, "0000", true},
      {"no date, no code", kNoDate, "", true},
      {"today, code 0", 0, "0000", true},
      {"tomorrow, code 0", 1, "0000", false},
      {"in 3 days, code 3", 3, "0003", true},
      {"in 4 days, code 3", 4, "0003", false},
      {"yesterday, code 999", -1, "0999", false},
      {"in 999 days, code 999", 999, "0999", true},
      {"a code that is no number", 2, "00x1", false},
  };
  for (const ActiveCase& c : cases) {
    const std::string date = c.inDays == kNoDate ? "" : Date(kToday + days{c.inDays});
    EXPECT_EQ(IsActive(common::MakeSlot("m", date, "", c.code), kToday), c.active) << c.what;
  }
}

// Two-digit years up to 79 fall in the 2000s and from 80 in the 1900s; the day comes first, so
// 01/03/79 is 1 March 2079.
TEST(ReminderDate, CenturyRuleAndDaysThatAreNotInTheCalendar) {
  EXPECT_EQ(ReminderDate(common::MakeSlot("m", "01/03/79", "", "0000")), sys_days{2079y / 3 / 1});
  EXPECT_EQ(ReminderDate(common::MakeSlot("m", "01/03/80", "", "0000")), sys_days{1980y / 3 / 1});
  for (const char* bad : {"31/02/30", "1/3/30", "00/01/30", "aa/bb/cc"}) {
    EXPECT_FALSE(ReminderDate(common::MakeSlot("m", bad, "", "0000"))) << bad;
    // A date that cannot be read is not the same as no date: the reminder stays inactive even with
    // code 999.
    EXPECT_FALSE(IsActive(common::MakeSlot("m", bad, "", "0999"), kToday)) << bad;
  }
}

// A table as the reminder program keeps it: slots in use first.
common::ReminderTable Table(const std::vector<common::ReminderSlot>& slots) {
  common::ReminderTable table;
  table.fill(common::ClearedSlot());
  for (std::size_t i = 0; i < slots.size(); ++i) table[i] = slots[i];
  return table;
}

TEST(ActiveSlots, FileOrderWithoutTheRemovedUnlessAsked) {
  common::ReminderTable table = Table({
      common::MakeSlot("always", "", "", "0999"),
      common::MakeSlot("past", Date(kToday - days{1}), "", "0999"),
      common::MakeSlot("removed", Date(kToday), "", "0000"),
      common::MakeSlot("soon", Date(kToday + days{2}), "", "0002"),
  });
  table[2].Mark = RemovalMark(kToday);
  // A message beyond the first unused slot is not in use.
  table[5] = common::MakeSlot("stray", "", "", "0999");
  // The results are indexes from 0 in table order. Slot 1 is past, slot 2 carries a removal mark,
  // and slot 5 lies behind the unused slot 4.
  EXPECT_EQ(ActiveSlots(table, kToday, false), (std::vector<int>{0, 3}));
  EXPECT_EQ(ActiveSlots(table, kToday, true), (std::vector<int>{0, 2, 3}));
}

TEST(RemovalMark, TheDayAsYyyymmddNeverTheNotRemovedValue) {
  EXPECT_EQ(RemovalMark(kToday), 20300615u);
  common::ReminderSlot slot = common::MakeSlot("m", "", "", "0999");
  EXPECT_FALSE(IsRemoved(slot)) << "the reminder program writes FFFFFFFFh";
  slot.Mark = RemovalMark(kToday);
  EXPECT_TRUE(IsRemoved(slot));
}

// The code under test gets the DOS name of the directory, while the helpers reach the same file by
// its host path. scratch_ must stay declared first, because dir_ and file_ are initialised from
// it.
class DueFileTest : public ::testing::Test {
 protected:
  std::string Bytes() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const std::string& bytes) const { std::ofstream(file_, std::ios::binary) << bytes; }
  static std::string BytesOf(const common::ReminderTable& t) {
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
  }

  platform::testing::ScratchDirectory scratch_{"quillbox-due"};
  std::string dir_ = platform::DosNameOf(scratch_.string());
  std::filesystem::path file_ = scratch_.path() / "REM30.DAT";
};

TEST_F(DueFileTest, ADamagedOrShortFileShowsNothingAndStaysAsItWas) {
  common::ReminderTable table;
  EXPECT_FALSE(LoadDueReminders(dir_, table)) << "no file";

  const std::string whole = BytesOf(Table({common::MakeSlot("m", "", "", "0999")}));
  std::string tooLong = whole;
  // Byte 24 is the message length of the first slot: 4 bytes of mark, then 9 for the date, 6 for
  // the time and 5 for the code, each with its length byte.
  tooLong[24] = 48;  // a message length beyond its 47 characters
  for (const std::string& bad : {whole.substr(0, 1000), whole + "x", tooLong}) {
    Write(bad);
    EXPECT_FALSE(LoadDueReminders(dir_, table)) << bad.size();
    // Loading must not repair or rewrite a file it refuses.
    EXPECT_EQ(Bytes(), bad);
  }
}

TEST_F(DueFileTest, OnlyTheMarkChangesByteForByte) {
  common::ReminderTable table = Table({common::MakeSlot("first", "", "10:00", "0999"),
                                       common::MakeSlot("second", Date(kToday), "", "0000")});
  // Bytes beyond a text's length are whatever an earlier text left there.
  table[1].Message.text[40] = 'Z';
  const std::string before = BytesOf(table);
  Write(before);

  common::ReminderTable loaded;
  ASSERT_TRUE(LoadDueReminders(dir_, loaded));
  loaded[1].Mark = RemovalMark(kToday);
  ASSERT_EQ(SaveDueReminders(dir_, loaded), 0);
  std::string expected = before;
  const std::uint32_t mark = 20300615;
  // Slots are 72 bytes long, so the mark of the second one starts at byte 72, lowest byte first:
  // 20300615 is 0135C347h and is stored as 47 C3 35 01.
  for (int i = 0; i < 4; ++i) expected[72 + i] = static_cast<char>((mark >> (8 * i)) & 0xFF);
  EXPECT_EQ(Bytes(), expected);
}

}  // namespace
}  // namespace quillbox
