#include "common/date_picker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/colour_scheme.h"
#include "common/screen.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"

namespace common {
namespace {

constexpr int kX = 20;
constexpr int kY = 5;

class DatePickerTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (int i = 8; i <= 13; ++i) ColourTable[i] = static_cast<std::uint8_t>(i - 7);
    ColourTable[8] = 7;   // background
    ColourTable[13] = 4;  // cursor day background
  }
  // A console whose today is the given date, installed in place of the
  // fixture's.
  platform::MemoryConsole& Today(int year, int month, int day) {
    own_ = std::make_unique<platform::MemoryConsole>(
        platform::LocalTime{static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                            static_cast<std::uint8_t>(day), 0, 10, 0, 0, 0});
    platform::InstallConsole(own_.get());
    return *own_;
  }
  std::unique_ptr<platform::MemoryConsole> own_;
};

struct MoveCase {
  int year, month, day;  // today
  std::vector<KeyCode> keys;
  const char* result;
};

TEST_F(DatePickerTest, KeysMoveTheCursorDayAcrossMonthsAndYears) {
  const MoveCase cases[] = {
      {1993, 1, 1, {kKeyLeft}, "31/12/92"},
      {1992, 12, 31, {kKeyRight}, "01/01/93"},
      {1993, 1, 29, {kKeyDown}, "05/02/93"},  // the first Friday of February
      {1993, 1, 3, {kKeyUp}, "27/12/92"},     // the last Sunday of December
      {1993, 1, 31, {kKeyPgDn}, "28/02/93"},
      {1993, 1, 31, {kKeyF4}, "28/02/93"},
      {1993, 3, 31, {kKeyPgUp}, "28/02/93"},
      {1993, 3, 31, {kKeyF5}, "28/02/93"},
      {1992, 3, 31, {kKeyPgUp}, "29/02/92"},
      {1992, 12, 15, {kKeyPgDn}, "15/01/93"},
      {1993, 1, 15, {kKeyPgUp}, "15/12/92"},
      {1993, 2, 14, {kKeyHome}, "01/02/93"},
      {1993, 2, 14, {kKeyEnd}, "28/02/93"},
      {1993, 2, 14, {kKeyPgDn, kKeyRight, kKeyF3}, "14/02/93"},
      {1993, 2, 14, {'x', kKeyF10, kKeyRight}, "15/02/93"},  // other keys ignored
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.day << "/" << c.month << "/" << c.year);
    platform::MemoryConsole& keys = Today(c.year, c.month, c.day);
    for (KeyCode k : c.keys) keys.Press(k);
    keys.Press(c.keys.size() % 2 ? kKeyEnter : kKeyF2);
    EXPECT_EQ(DatePicker(kX, kY, 1), c.result);
  }
}

TEST_F(DatePickerTest, EscReturnsNothingEvenAfterMoving) {
  platform::MemoryConsole& keys = Today(1993, 1, 1);
  keys.Press(kKeyRight);
  keys.Press(kKeyDown);
  keys.Press(kKeyEsc);
  EXPECT_EQ(DatePicker(kX, kY, 1), "");
}

TEST_F(DatePickerTest, TheScreenAndTheCallersSavedImageComeBack) {
  WriteAt(1, 1, "the caller's screen");
  SaveScreen();
  const ScreenImage callersImage = SavedScreen;
  WriteAt(30, 8, "under the picker");
  const ScreenImage before = Screen();
  console.Press(kKeyEsc);
  DatePicker(kX, kY, 1);
  EXPECT_TRUE(SameScreen(before, Screen()));
  EXPECT_TRUE(SameScreen(callersImage, SavedScreen));
}

// The in-memory console, calling back before every key byte is read.
class PeekConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  std::uint8_t ReadRawKey() override {
    if (peek) peek();
    return MemoryConsole::ReadRawKey();
  }
  std::function<void()> peek;
};

TEST_F(DatePickerTest, DrawsTheMonthWithTodayAndTheCursorDay) {
  // Today Monday 21 December 1992; 1 December is a Tuesday (column 2).
  PeekConsole keys;
  platform::InstallConsole(&keys);
  std::vector<std::string> rows;
  std::vector<std::uint8_t> attrs;
  keys.peek = [&] {
    if (!rows.empty()) return;
    for (int r = kY; r <= kY + 11; ++r) rows.push_back(keys.RowText(r).substr(kX - 1, 37));
    attrs = {keys.AttrAt(kX + 8, kY + 1), keys.AttrAt(kX + 7, kY + 8), keys.AttrAt(kX + 12, kY + 5),
             keys.AttrAt(kX + 3, kY + 3), keys.AttrAt(kX + 18, kY + 2)};
  };
  keys.Press(kKeyRight);  // the peek above sees the first screen
  keys.Press(kKeyEsc);
  DatePicker(kX, kY, 1);
  ASSERT_EQ(rows.size(), 12u);
  const std::string line = "\xC3" + std::string(35, '\xC4') + "\xB4";
  EXPECT_EQ(rows[1], "\xB3       Monday  21 Dec 1992         \xB3");
  EXPECT_EQ(rows[2], line);
  EXPECT_EQ(rows[3], "\xB3  S    M    T    W    T    F    S  \xB3");
  EXPECT_EQ(rows[4], line);
  EXPECT_EQ(rows[5], "\xB3            1    2    3    4    5  \xB3");
  EXPECT_EQ(rows[6], "\xB3  6    7    8    9   10   11   12  \xB3");
  EXPECT_EQ(rows[8], "\xB3 20   21   22   23   24   25   26  \xB3");
  EXPECT_EQ(rows[9], "\xB3 27   28   29   30   31            \xB3");
  EXPECT_EQ(rows[10], "\xB3                                   \xB3");
  EXPECT_EQ(rows[11].substr(0, 2), "\xC0\xC4");
  EXPECT_EQ(attrs[0], 0x72);  // heading: entry 9 on 8
  EXPECT_EQ(attrs[1], 0x45);  // the cursor day (today): entry 12 on 13
  EXPECT_EQ(attrs[2], 0x72);  // another day
  EXPECT_EQ(attrs[3], 0x72);  // the week heading
  EXPECT_EQ(attrs[4], 0x74);  // separator lines: entry 11
}

TEST_F(DatePickerTest, TodayStaysMarkedWhenTheCursorLeavesIt) {
  PeekConsole keys;
  platform::InstallConsole(&keys);
  int reads = 0;
  std::uint8_t todayAttr = 0, cursorAttr = 0;
  keys.peek = [&] {
    if (++reads != 3) return;  // before the key after Right (two bytes)
    todayAttr = keys.AttrAt(kX + 7, kY + 8);
    cursorAttr = keys.AttrAt(kX + 12, kY + 8);
  };
  keys.Press(kKeyRight);
  keys.Press(kKeyEsc);
  DatePicker(kX, kY, 1);
  // Hiding the cursor writes the plain colours; today's mark comes back only
  // with the next drawing of the month.
  EXPECT_EQ(todayAttr, 0x72);
  EXPECT_EQ(cursorAttr, 0x45);
}

}  // namespace
}  // namespace common
