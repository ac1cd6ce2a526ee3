// The alarm program in-process on the in-memory console (Monday 21 December
// 1992, 10:00), storing into a resident CHIMEBOX table of a child process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "alarm/run_alarm.h"
#include "chime/alarm_table.h"
#include "chime/testing/resident_scope.h"
#include "common/error_log.h"
#include "common/key_codes.h"
#include "common/tests/screen_fixture.h"

namespace setalarm {
namespace {

using chime::testing::ResidentChimebox;
using chime::testing::ResidentScope;

// Keeps what the message line showed at each pause and the whole screen at
// each key read, so that passing texts can be checked afterwards.
class RecordingConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  // The row is copied before the base class carries out the pause, while the message is still on
  // it.
  void Delay(unsigned ms) override {
    messages.push_back(RowText(25));
    MemoryConsole::Delay(ms);
  }
  // The screen is kept before the key is asked for, so when the script runs out the last entry is
  // the screen that was waiting. Each row is followed by a newline, and the help test counts on 81
  // characters per row.
  std::uint8_t ReadRawKey() override {
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += RowText(r) + "\n";
    screens.push_back(screen);
    return MemoryConsole::ReadRawKey();
  }
  // Searches every pause since the fixture was built. Nothing clears the list between the cases of
  // a test.
  bool Showed(const std::string& text) const {
    for (const auto& m : messages) {
      if (m.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> messages;
  std::vector<std::string> screens;
};

// Puts the recording console under the program. Several tests call SetUp and TearDown themselves
// for each case, on top of the framework's own calls, so both must bear being repeated. The object
// itself, with its recorded texts, lives through all the cases of one test.
class AlarmProgram : public common::testing::ScreenTest {
 protected:
  // The base class goes first, so that keys is the console left installed.
  void SetUp() override {
    ScreenTest::SetUp();
    platform::InstallConsole(&keys);
  }
  // Takes keys out of use before the fixture, and the console with it, is destroyed.
  void TearDown() override {
    ScreenTest::TearDown();
    platform::InstallConsole(nullptr);
  }

  // Types the script (texts as characters, codes from 128 on as keys).
  void Script(const std::vector<std::string>& items) {
    for (const auto& item : items) {
      // The cast matters where char is signed: a code such as 200 would otherwise compare as
      // negative and be typed as text. Enter, Esc, Tab and Ctrl-E lie below 128 and go through
      // Type.
      if (item.size() == 1 && static_cast<unsigned char>(item[0]) >= 128) {
        keys.Press(static_cast<std::uint8_t>(item[0]));
      } else {
        keys.Type(item);
      }
    }
  }
  // Returns the program's exit code. A script that is too short ends in a test failure showing the
  // last screen, and in -2, which no test expects.
  int Run(const std::vector<std::string>& args = {}) {
    try {
      return RunProgram([&args] { RunAlarm(args); });
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "waits for a key the script lacks; the screen:\n"
                    << (keys.screens.empty() ? "" : keys.screens.back());
      return -2;
    }
  }

  RecordingConsole keys;
  ResidentScope scope;
};

// One byte holding the code, the form in which Script recognises a key.
std::string Key(common::KeyCode code) {
  return std::string(1, static_cast<char>(code));
}
const std::string kEnter = "\r", kEsc = "\x1b", kTab = "\t", kCtrlE = "\x05";
const std::string kF1 = Key(common::kKeyF1), kF2 = Key(common::kKeyF2), kF3 = Key(common::kKeyF3),
                  kUp = Key(common::kKeyUp), kDown = Key(common::kKeyDown);

// The length is bounded by the array, so a message that fills it without a closing zero is not
// read past its end.
std::string MessageOf(const chime::AlarmSlot& slot) {
  return std::string(slot.Message, strnlen(slot.Message, sizeof slot.Message));
}

TEST_F(AlarmProgram, SetAlarmScreenInBuiltInColours) {
  struct Case {
    std::vector<std::string> args;
    std::uint8_t label, field, window, title;
  };
  // An attribute is background * 16 + text colour: the colour label, 15 on 2, is 0x2F, and the
  // title, 14 on 2, is 0x2E. The field background 15 is expected as 7, so black on it is 0x70 in
  // both sets.
  const Case cases[] = {
      {{}, 0x2F, 0x70, 0x24, 0x2E},
      {{"/m"}, 0x03, 0x70, 0x0E, 0x03},
      {{"/M", "ignored"}, 0x03, 0x70, 0x0E, 0x03},
      {{"/X", "/M"}, 0x2F, 0x70, 0x24, 0x2E},  // only the first argument counts
  };
  for (const Case& c : cases) {
    SetUp();
    keys.Type(kEsc);
    EXPECT_EQ(Run(c.args), 0);
    EXPECT_EQ(std::string(common::ProgramName), "SetAlarm");
    EXPECT_EQ(Text(2, 3, 1), "\xDA");
    EXPECT_EQ(Text(78, 12, 1), "\xD9");
    // If the title is missing, find gives npos, which becomes -1 and then 0, and the check below
    // stops the test.
    int title = static_cast<int>(Row(3).find("Set Alarm")) + 1;
    ASSERT_GT(title, 0);
    EXPECT_EQ(Attr(title, 3), c.title);
    EXPECT_EQ(Text(30, 4, 19), "Monday  21 Dec 1992");  // from 40 less half its length
    EXPECT_EQ(Attr(30, 4), c.window);
    EXPECT_EQ(Text(67, 4, 5), "10:00");
    EXPECT_EQ(Text(3, 6, 13), "       Time: ");
    EXPECT_EQ(Text(3, 8, 13), "       Date: ");
    EXPECT_EQ(Text(3, 10, 13), "    Message: ");
    EXPECT_EQ(Attr(3, 6), c.label);
    EXPECT_EQ(Attr(15, 6), c.label);
    // The column after each area must differ in colour, which fixes where the area ends and not
    // just that it is there.
    for (auto [from, to, row] : {std::tuple{16, 22, 6}, {16, 25, 8}, {16, 75, 10}}) {
      EXPECT_EQ(Attr(from, row), c.field);
      EXPECT_EQ(Attr(to, row), c.field);
      EXPECT_NE(Attr(to + 1, row), c.field);
    }
    EXPECT_EQ(Text(23, 6, 10), "     hh:mm");
    EXPECT_EQ(Attr(28, 6), c.label);
    EXPECT_EQ(Text(26, 8, 10), "  dd/mm/yy");
    EXPECT_EQ(Attr(35, 8), c.label);
    TearDown();
  }
}

TEST_F(AlarmProgram, StoresTheAlarmThroughTableQuery) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    chime::AlarmSeconds due;
    const char* message;
  };
  // Enter, Tab and Down step forward, Up and Ctrl-E step back. In the "go back" case Up wraps from
  // Time to Message, where "Back" is typed, and Ctrl-E then leads to Date. In the F3 case the key
  // ends the edit without moving, so ":15" is added to the "10" already there.
  const Case cases[] = {
      {"all three fields",
       {"10:30", kEnter, "01/02/93", kEnter, "Meeting", kEnter},
       chime::DateTimeToSeconds(93, 2, 1, 10, 30),
       "Meeting"},
      {"no date is today, no message",
       {"10:30", kF2},
       chime::DateTimeToSeconds(92, 12, 21, 10, 30),
       "No message"},
      {"a time already past today",
       {"9:05", kTab, kTab, "Tea", kEnter},
       chime::DateTimeToSeconds(92, 12, 21, 9, 5),
       "Tea"},
      {"a four-digit year",
       {"10:30", kEnter, "1/2/2030", kF2},
       chime::DateTimeToSeconds(30, 2, 1, 10, 30),
       "No message"},
      {"Up and Ctrl-E go back",
       {"10:30", kUp, "Back", kCtrlE, "31/12/92", kF2},
       chime::DateTimeToSeconds(92, 12, 31, 10, 30),
       "Back"},
      {"F3 edits the same field",
       {"10", kF3, Key(common::kKeyEnd), ":15", kF2},
       chime::DateTimeToSeconds(92, 12, 21, 10, 15),
       "No message"},
      {"F1 shows help and goes on",
       {"11:00", kF1, kF3, kEnter, kEnter, "Help seen", kEnter},
       chime::DateTimeToSeconds(92, 12, 21, 11, 0),
       "Help seen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // A new resident copy for each case, so the alarm is expected in slot 0 and slot 1 must stay
    // empty.
    ResidentChimebox chimebox;
    ASSERT_TRUE(chimebox.Running());
    Script(c.script);
    EXPECT_EQ(Run(), 0) << c.what;
    const chime::AlarmTable* table = chimebox.Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(chime::LoadDueTime(table->Slots[0]), c.due) << c.what;
    EXPECT_EQ(MessageOf(table->Slots[0]), c.message) << c.what;
    EXPECT_EQ(chime::LoadDueTime(table->Slots[1]), 0u) << c.what;
    EXPECT_FALSE(keys.Showed(kErrorSettingAlarm)) << c.what;
    TearDown();
  }
}

TEST_F(AlarmProgram, WrongInputShowsItsMessageAndReturnsToTheField) {
  struct Case {
    std::vector<std::string> script;
    const char* message;
    chime::AlarmSeconds due;
  };
  // The text after the failing key goes into whichever field the program returned to, so a wrong
  // return would spoil the due time. In the last case Enter in Message has already stepped on to
  // Time when the date check sends the user back to Date. Each case needs a message of its own,
  // since texts from earlier cases are still recorded.
  const Case cases[] = {
      {{kF2, "11:00", kF2}, "No Time Entered", chime::DateTimeToSeconds(92, 12, 21, 11, 0)},
      {{"25:00", kF2, "11:00", kF2},
       "Incorrect time entry",
       chime::DateTimeToSeconds(92, 12, 21, 11, 0)},
      {{"10:30", kEnter, "01/01/90", kF2, "01/01/93", kF2},
       "Old date entered",
       chime::DateTimeToSeconds(93, 1, 1, 10, 30)},
      {{"10:30", kEnter, "32/01/93", kEnter, "m", kEnter, "01", kF2},
       "Invalid date entered",
       chime::DateTimeToSeconds(93, 1, 1, 10, 30)},
  };
  for (const Case& c : cases) {
    SetUp();
    ResidentChimebox chimebox;
    Script(c.script);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(keys.Showed(c.message)) << c.message;
    EXPECT_EQ(chime::LoadDueTime(chimebox.Table()->Slots[0]), c.due) << c.message;
    TearDown();
  }
}

TEST_F(AlarmProgram, EnterInTimeAndDateOnlyMovesAndEscStoresNothing) {
  // The first script would store an alarm if Enter in Time or Date ran the checks. The second
  // leaves by Esc after a failed check.
  for (const auto& script :
       {std::vector<std::string>{"10:30", kEnter, "01/02/93", kEnter, kEsc},
        std::vector<std::string>{"25:00", kF2, kEsc}, std::vector<std::string>{kEsc}}) {
    SetUp();
    ResidentChimebox chimebox;
    Script(script);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(chime::LoadDueTime(chimebox.Table()->Slots[0]), 0u);
    EXPECT_FALSE(keys.Showed(kErrorSettingAlarm));
    TearDown();
  }
}

// In 2004 a two-digit year 05 lies ahead and means 2005 to the table.
TEST_F(AlarmProgram, YearsBelowSeventyAreThisCentury) {
  // The clock stands at 21 December 2004, so 1 February 2005 is not refused as an old date.
  RecordingConsole in2004({2004, 12, 21, 2, 10, 0, 0, 0});
  platform::InstallConsole(&in2004);
  ResidentChimebox chimebox;
  in2004.Type("10:30");
  in2004.PressExtended(80);  // Down
  in2004.Type("01/02/05");
  in2004.Press(common::kKeyF2);
  EXPECT_EQ(RunProgram([] { RunAlarm({}); }), 0);
  EXPECT_EQ(chime::LoadDueTime(chimebox.Table()->Slots[0]),
            chime::DateTimeToSeconds(5, 2, 1, 10, 30));
  // A fixed number guards the conversion itself, since the check above uses the same function on
  // both sides. It is the count of seconds from 1970, with 10:30 adding 37800 and no time zone
  // shift.
  EXPECT_EQ(chime::DateTimeToSeconds(5, 2, 1, 10, 30), 1107253800u);  // 1 February 2005 10:30
}

TEST_F(AlarmProgram, WithoutChimeboxTheAlarmIsNotSet) {
  // No ResidentChimebox is created here, so the table query finds nobody to answer. The exit code
  // is still 0.
  Script({"10:30", kF2});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(keys.Showed(kErrorSettingAlarm));
}

TEST_F(AlarmProgram, AFullTableIsNotReported) {
  ResidentChimebox chimebox;
  // Each run takes one more slot until none is free.
  for (int i = 0; i < chime::kSlotCount; ++i) {
    Script({"10:30", kF2});
    ASSERT_EQ(Run(), 0);
  }
  Script({"11:30", kF2});
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(keys.Showed(kErrorSettingAlarm));
  // The 11:30 alarm must not have replaced any of the 10:30 ones.
  for (const auto& slot : chimebox.Table()->Slots) {
    EXPECT_EQ(chime::LoadDueTime(slot), chime::DateTimeToSeconds(92, 12, 21, 10, 30));
  }
}

TEST_F(AlarmProgram, HelpTopicTwoInTheBottomLeftCorner) {
  Script({kF1, kF3, kEsc});
  EXPECT_EQ(Run(), 0);
  bool found = false;
  for (const auto& screen : keys.screens) {
    std::size_t at = screen.find("An ALARM message can be set to pop up over what");
    if (at == std::string::npos) continue;
    found = true;
    // Turns the offset into a 1-based row and column: with 81 characters per row, offset 1217 is
    // row 16, column 3.
    int row = static_cast<int>(at / 81) + 1, column = static_cast<int>(at % 81) + 1;
    EXPECT_GE(row, 12) << screen;
    EXPECT_LE(column, 5) << screen;
    EXPECT_NE(screen.find("To reset the alarm press Enter twice in the entry"), std::string::npos);
    EXPECT_NE(screen.find("fields."), std::string::npos);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace setalarm
