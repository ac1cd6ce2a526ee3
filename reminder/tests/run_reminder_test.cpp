/*
 * Runs the whole reminder program in-process and checks what the user sees and what REM30.DAT
 * holds afterwards. A test first prepares the file or the settings and queues its keys, then calls
 * Run, which plays the script to the end. Text, Attr and Row then look at the final screen, while
 * keys.screensAtKeys holds the screen as it stood at each key read and keys.messages the messages
 * shown. The script must match the program's key reads one for one, closing Esc included. A test
 * that runs the program twice calls Restart in between.
 */
#include "reminder/run_reminder.h"

#include <gtest/gtest.h>

#include "common/tests/error_log_line.h"
#include "reminder/reminder_commands.h"
#include "reminder/reminder_entry.h"
#include "reminder/tests/reminder_fixture.h"

namespace reminder::testing {
namespace {

using common::kKeyDel;
using common::kKeyDown;
using common::kKeyEnter;
using common::kKeyEsc;
using common::kKeyF2;
using common::kKeyF3;
using common::kKeyIns;
using common::kKeyTab;
using common::kKeyUp;
constexpr common::KeyCode kKeyCtrlY = common::kKeyCtrlY;

// The console's clock starts on Monday 21 December 1992.
constexpr std::string_view kToday = " Monday  21 Dec 1992 ";

// Character c repeated n times.
std::string Line(int n, std::uint8_t c) {
  return std::string(n, static_cast<char>(c));
}

TEST_F(ReminderTest, WithoutAFileTheListIsEmptyAndTheFileIsCreatedOnLeaving) {
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  // The heading: the title in the frame colour, today's date on a separator.
  EXPECT_EQ(Text(35, 2, 11), "[Reminders]");
  EXPECT_EQ(Attr(35, 2), kFrameAttr);
  // The parts fill the 80 columns: 1 + 28 + 21 + 29 + 1. The left border and 28 line characters
  // take columns 1 to 29, which puts the date at 30.
  const std::string row3 = Row(3);
  // The date's 21 characters from column 30 (40 less 10.5, a half up).
  EXPECT_EQ(row3, "\xC3" + Line(28, 196) + std::string(kToday) + Line(29, 196) + "\xB4");
  EXPECT_EQ(Attr(31, 3), 0x1E) << "the date in ColourTable[2]";

  // An empty list shows the entry window as a backdrop, fields blank.
  EXPECT_EQ(Text(10, 9, 10), "   Entry: ");
  EXPECT_EQ(Text(10, 11, 10), "    Date: ");
  EXPECT_EQ(Attr(10, 9), kLabelAttr);
  EXPECT_EQ(Attr(20, 9), kEditAttr);
  EXPECT_EQ(Attr(68, 9), kEditAttr) << "the message band is 49 columns";
  EXPECT_NE(Attr(69, 9), kEditAttr);

  // An empty list is still written as a full table: Stored checks the size of the file, and the
  // loop checks that each slot in it is cleared.
  const common::ReminderTable stored = Stored();
  for (const common::ReminderSlot& slot : stored) {
    const common::ReminderSlot cleared = common::ClearedSlot();
    EXPECT_EQ(std::memcmp(&slot, &cleared, sizeof slot), 0);
  }
  // A missing file counts as an empty list and is not logged, unlike a file that is too short.
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "QBXERROR.ERR"));
}

// The input also shows the normalising: 5/3/93 becomes 05/03/93, 3.3.93 with dots becomes
// 03/03/93, 9:30 becomes 09:30, code 3 becomes 0003, and an empty code becomes 0999.
TEST_F(ReminderTest, RemindersAddedOutOfOrderAreListedAndStoredInOrder) {
  Add("Fifth", "5/3/93", "9:30", "3");
  Add("First", "01/03/93", "", "");
  Add("Third", "3.3.93", "14:05", "10");
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  // The line is 75 characters wide, columns 4 to 78: 29 up to the end of First and 46 spaces. An
  // empty time leaves its column blank, so the messages stay aligned.
  EXPECT_EQ(Text(4, 4, 75), " 0999  01/03/93         First" + common::Spaces(46));
  EXPECT_EQ(Text(4, 5, 40), " 0010  03/03/93  14:05  Third           ");
  EXPECT_EQ(Text(4, 6, 40), " 0003  05/03/93  09:30  Fifth           ");
  EXPECT_EQ(Attr(4, 4), kHighlightAttr) << "the cursor stays on line 1";
  EXPECT_EQ(Attr(78, 4), kHighlightAttr);
  EXPECT_EQ(Attr(4, 5), kListAttr);

  const common::ReminderTable stored = Stored();
  EXPECT_EQ(Messages(stored), (std::vector<std::string>{"First", "Third", "Fifth"}));
  const common::ReminderSlot expected[] = {common::MakeSlot("First", "01/03/93", "", "0999"),
                                           common::MakeSlot("Third", "03/03/93", "14:05", "0010"),
                                           common::MakeSlot("Fifth", "05/03/93", "09:30", "0003")};
  // Whole slots are compared byte for byte, so the Mark counts as well as the texts.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&stored[i], &expected[i], sizeof expected[i]), 0) << "slot " << i + 1;
  }
}

bool SameSlot(const common::ReminderSlot& a, const common::ReminderSlot& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A time may be left incomplete: 9 is stored as 09:00, 9:5 as 09:05 and 12: as 12:00. All four
// entries go through in one run, and the empty message list shows that none was refused.
TEST_F(ReminderTest, EntriesAreStoredNormalised) {
  const struct {
    const char *message, *date, *time, *code;
    common::ReminderSlot stored;
  } cases[] = {
      {"A", "1/2/93", "9", "", common::MakeSlot("A", "01/02/93", "09:00", "0999")},
      {"B", "1-3-93", "9:5", "7", common::MakeSlot("B", "01/03/93", "09:05", "0007")},
      {"C", "", "12:", "0003", common::MakeSlot("C", "", "12:00", "0003")},
      {"D", "", "", "1234", common::MakeSlot("D", "", "", "1234")},
  };
  for (const auto& c : cases) Add(c.message, c.date, c.time, c.code);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(keys.messages.empty());
  // Without a date the key is "20" and the time: D (20) before C (2012).
  const common::ReminderTable stored = Stored();
  EXPECT_EQ(Messages(stored), (std::vector<std::string>{"A", "B", "D", "C"}));
  for (const auto& c : cases) {
    // Maps each case to its sorted place, which differs from the order of entry: C was added
    // before D but is stored after it.
    const int at = c.message[0] == 'A' ? 0 : c.message[0] == 'B' ? 1 : c.message[0] == 'D' ? 2 : 3;
    EXPECT_TRUE(SameSlot(stored[at], c.stored)) << c.message;
  }
}

// Each refusal keeps the window open with its texts, so one script can go through all five. Ctrl+Y
// empties the field before the next attempt; without it the new text would be added to the refused
// one. The same F2 that was refused before is accepted once date and time are right.
TEST_F(ReminderTest, WrongInputIsToldAndEditingGoesOnAtTheFieldThatFailed) {
  Press(kKeyIns);
  for (int field = 0; field < 4; ++field) Press(kKeyEnter);  // all empty: Enter in the code
  Type("Late");                                              // back in the message field
  Press(kKeyTab);
  Type("20/12/92");  // yesterday
  Press(kKeyF2);
  Press(kKeyCtrlY);
  Type("1/1/2093");  // passes the date check but does not fit dd/mm/yy
  Press(kKeyF2);
  Press(kKeyCtrlY);
  // April has 30 days, so this is a date that does not exist, told with a different message from
  // the one for the long year.
  Type("31/4/93");
  Press(kKeyF2);
  Press(kKeyCtrlY);
  // Today is the earliest date accepted; the day before was refused above as old.
  Type("21/12/92");  // today
  Press(kKeyTab);
  Type("24:00");
  Press(kKeyF2);
  Press(kKeyCtrlY);
  Type("23:59");
  Press(kKeyF2);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(keys.messages, (std::vector<std::string>{
                               " Incomplete Entry", " Old date entered", " Incorrect date entry",
                               " Invalid date entered", " Incorrect time entry"}));
  // One tone for each of the five messages.
  EXPECT_EQ(keys.Tones().size(), 5u);
  const common::ReminderTable stored = Stored();
  EXPECT_EQ(Messages(stored), std::vector<std::string>{"Late"});
  EXPECT_TRUE(SameSlot(stored[0], common::MakeSlot("Late", "21/12/92", "23:59", "0999")));
}

TEST_F(ReminderTest, ADateRefusedForItsLongYearIsEditedAgainAsTyped) {
  Press(kKeyIns);
  Type("Far");
  Press(kKeyTab);
  Type("1/1/2093");
  Press(kKeyF2);
  Press(kKeyEsc);  // read in the date field, entered again
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(keys.messages, std::vector<std::string>{" Incorrect date entry"});
  // The last key read is the Esc that leaves the program at the menu; the one before it is the Esc
  // in the date field, so its screen shows the field after the refusal.
  const common::ScreenImage& again = keys.screensAtKeys.at(keys.screensAtKeys.size() - 2);
  std::string date;
  for (int x = 21; x < 21 + 8; ++x) date += static_cast<char>(again[platform::CellOffset(x, 11)]);
  EXPECT_EQ(date, "1/1/2093") << "not 01/01/20, a date the user never typed";
}

TEST_F(ReminderTest, TheTwentyFirstAddIsRefusedUntilOneIsDeleted) {
  std::vector<common::ReminderSlot> twenty;
  for (int i = 1; i <= common::kMaxReminders; ++i) {
    // Eight characters of dd/mm/yy and the closing zero.
    char date[9];
    (void)std::snprintf(date, sizeof date, "%02d/01/93", i);
    twenty.push_back(common::MakeSlot("R" + std::to_string(i), date, "", "0001"));
  }
  Store(TableOf(twenty));
  Press(kKeyIns);
  Press(kKeyDel);
  Type("y");
  Add("New", "15/1/93", "", "");
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(keys.messages,
            std::vector<std::string>{" No more space left for reminders - 20 maximum"});
  const std::vector<std::string> listed = Messages(Stored());
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed.front(), "R2") << "R1 was deleted";
  EXPECT_EQ(listed[13], "R15");
  // With R1 gone, R2 to R15 take indexes 0 to 13. The new reminder has the same key as R15 and
  // goes after it, at 14, ahead of R16.
  EXPECT_EQ(listed[14], "New") << "same date as R15, added later";
}

TEST_F(ReminderTest, UpdateShowsTheReminderAndMovesItToItsNewPlace) {
  common::ReminderTable table = TableOf({common::MakeSlot("a", "01/02/93", "08:00", "0002"),
                                         common::MakeSlot("b", "02/02/93", "", "0999"),
                                         common::MakeSlot("c", "03/02/93", "", "0999")});
  // The mark is put on b, which is not edited but moves up when a is taken out and inserted again.
  table[1].Mark = 0x11111111;
  Store(table);
  Type("u");
  Press(kKeyTab);
  Press(kKeyCtrlY);
  Type("9/2/93");
  Press(kKeyF2);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  // The first key read in the entry window (after the one of "u") finds the
  // fields filled in.
  const common::ScreenImage& entry = keys.screensAtKeys.at(1);
  auto text = [&](int x, int y, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(entry[platform::CellOffset(x + i, y)]);
    return t;
  };
  EXPECT_EQ(text(21, 9, 3), "a  ");
  EXPECT_EQ(text(21, 11, 8), "01/02/93");
  EXPECT_EQ(text(21, 13, 5), "08:00");
  EXPECT_EQ(text(21, 15, 4), "0002");

  const common::ReminderTable stored = Stored();
  EXPECT_EQ(Messages(stored), (std::vector<std::string>{"b", "c", "a"}));
  // Only the date was typed; the time 08:00 and the code 0002 come from the fields filled in for
  // the update.
  EXPECT_TRUE(SameSlot(stored[2], common::MakeSlot("a", "09/02/93", "08:00", "0002")));
  EXPECT_EQ(stored[0].Mark.Get(), 0x11111111u) << "a slot only moved keeps its mark";
  EXPECT_EQ(Attr(4, 4), kHighlightAttr) << "the cursor stays on line 1, now b";
}

// The three reminders stand on rows 4 to 6, and the highlight left on the final screen tells where
// the cursor ended.
TEST_F(ReminderTest, UpAndDownMoveTheHighlightAroundTheList) {
  Store(TableOf({common::MakeSlot("a", "01/02/93", "", "0999"),
                 common::MakeSlot("b", "02/02/93", "", "0999"),
                 common::MakeSlot("c", "03/02/93", "", "0999")}));
  Press(kKeyUp);  // from the first line to the last
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Attr(4, 6), kHighlightAttr);
  EXPECT_EQ(Attr(4, 4), kListAttr);

  Restart();
  Press(kKeyDown);
  Press(kKeyDown);
  Press(kKeyDown);  // from the last line to the first
  Press(kKeyDown);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Attr(4, 5), kHighlightAttr);
  EXPECT_EQ(Attr(4, 4), kListAttr);
  EXPECT_EQ(Attr(4, 6), kListAttr);
}

// The letters d and u do the same as Del and Update on the menu. Deleting the last line has to
// move the cursor up, or the next d would have no reminder under it.
TEST_F(ReminderTest, DeleteAsksAndTheLastDeletionLeavesTheEmptyBackdrop) {
  Store(TableOf({common::MakeSlot("a", "01/02/93", "", "0999"),
                 common::MakeSlot("b", "02/02/93", "", "0999")}));
  Press(kKeyDown);
  Press(kKeyDel);
  Type("n");  // b stays
  Press(kKeyDel);
  Type("y");  // b goes; the cursor moves up to a
  Type("d");
  Type("y");  // a goes: the list is empty
  Type("u");  // Update and Delete now do nothing; an answer to a question
  Type("d");  // would be one key too many for this script
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(Text(10, 9, 10), "   Entry: ") << "the empty entry window as a backdrop";
  EXPECT_EQ(Text(4, 4, 10), common::Spaces(10));
  EXPECT_EQ(Row(25), common::Spaces(80)) << "the question is cleared";
  const common::ReminderTable stored = Stored();
  const common::ReminderSlot cleared = common::ClearedSlot();
  // Cleared slots are compared in full, so no text of a deleted reminder may remain in the file.
  for (const common::ReminderSlot& slot : stored) EXPECT_TRUE(SameSlot(slot, cleared));
}

TEST_F(ReminderTest, EscInTheEntryWindowChangesNothing) {
  common::ReminderTable table = TableOf({common::MakeSlot("kept", "01/02/93", "", "0999")});
  // MakeSlot is given the four texts and no mark, so a slot rebuilt from the entry fields would
  // not carry this value and the comparison of the file's bytes would show it.
  table[0].Mark = 0x01020304;
  Store(table);
  const std::string before = FileBytes(ReminderFile());
  Press(kKeyIns);
  Type("abandoned");
  Press(kKeyEsc);
  Type("u");
  Type("changed ");
  // Leaves the update window; the next Esc leaves the program.
  Press(kKeyEsc);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(ReminderFile()), before);
  EXPECT_EQ(Text(4, 4, 28), " 0999  01/02/93         kept");
}

// The picker opens four times: on the menu, in the message field, and twice in the date field,
// once ended with Enter and once with Esc. Only Enter in the date field changes the entry.
TEST_F(ReminderTest, TheDatePickerFillsTheDateFieldOrLeavesItAsItWas) {
  Press(kKeyF3);  // on the menu: only to look at
  Press(kKeyEsc);
  Press(kKeyIns);
  Type("Picked");
  Press(kKeyF3);  // in the message field: to look at, then the same field
  Press(kKeyEsc);
  Press(kKeyEnter);
  Press(kKeyF3);
  Press(kKeyEnter);  // today, and on to the time field
  Type("10:00");
  Press(kKeyF2);
  Press(kKeyIns);
  Type("Typed");
  Press(kKeyEnter);
  Type("1/1/93");
  Press(kKeyF3);
  Press(kKeyEsc);  // the typed date stays
  Press(kKeyF2);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  int pickerShown = 0;
  // A picker is recognised by its row of weekday letters, 31 characters from column 45 on row 13.
  // As each picker reads a single key, the number of such screens is the number of pickers opened.
  for (const common::ScreenImage& screen : keys.screensAtKeys) {
    std::string weekdays;
    for (int x = 45; x < 45 + 31; ++x) {
      weekdays += static_cast<char>(screen[platform::CellOffset(x, 13)]);
    }
    if (weekdays == "S    M    T    W    T    F    S") ++pickerShown;
  }
  EXPECT_EQ(pickerShown, 4) << "one key read in each of the four pickers";
  const common::ReminderTable stored = Stored();
  EXPECT_EQ(Messages(stored), (std::vector<std::string>{"Picked", "Typed"}));
  EXPECT_TRUE(SameSlot(stored[0], common::MakeSlot("Picked", "21/12/92", "10:00", "0999")));
  EXPECT_TRUE(SameSlot(stored[1], common::MakeSlot("Typed", "01/01/93", "", "0999")));
}

TEST_F(ReminderTest, TheEntryWindowHasItsHeadingsAndBottomLine) {
  Press(kKeyIns);
  Press(kKeyEnter);
  Press(kKeyEnter);
  Press(kKeyEnter);
  Press(kKeyEsc);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  // Key reads: Ins (two bytes), then one in each field.
  ASSERT_GE(keys.screensAtKeys.size(), 6u);
  // Gives row y of the screen at key read i, counted from 0.
  auto row = [&](int i, int y) {
    std::string t;
    for (int x = 1; x <= 80; ++x)
      t += static_cast<char>(keys.screensAtKeys[i][platform::CellOffset(x, y)]);
    return t;
  };
  // The attribute byte of a cell follows its character byte, hence the + 1.
  auto attr = [&](int i, int x, int y) {
    return keys.screensAtKeys[i][platform::CellOffset(x, y) + 1];
  };

  // Each heading centred about column 40 of the screen, a half up.
  const struct {
    const char* text;
    int at;
  } headings[] = {{"Enter in your reminder message", 25},
                  {"Date Format ===> dd/mm/yy  (F3 - to get date)", 18},
                  {"Time Format =====> hh:mm", 28},
                  {"Number of days warning", 29}};
  // Reads 0 and 1 belong to Ins, so field 0 is seen at read 2. The first heading has 30 characters
  // and starts at 40 - 15 = 25; the date heading has 45, and 40 - 22.5 rounds up to 18.
  for (int field = 0; field < 4; ++field) {
    const std::string heading = headings[field].text;
    const int at = headings[field].at;
    // Columns 7 to 73 are compared with the spaces around the heading, so the remains of a longer
    // heading from the field before would show. For the first one that is 18 + 30 + 19 = 67.
    EXPECT_EQ(row(field + 2, 7).substr(6, 67),
              common::Spaces(at - 7) + heading +
                  common::Spaces(73 - at - static_cast<int>(heading.size()) + 1))
        << heading;
    EXPECT_EQ(attr(field + 2, at, 7), 0x3E) << "ColourTable[26] on [24]";
  }
  EXPECT_EQ(row(2, 24),
            "\xC0\xC4\xB4 F1-Help  F2-Accept  F3-Calendar \xC3" + Line(42, 196) + "\xD9");
  EXPECT_EQ(attr(2, 3, 24), kFrameAttr);
  EXPECT_EQ(attr(2, 5, 24), 0x74) << "the key in ColourTable[18] on [16]";
  EXPECT_EQ(attr(2, 7, 24), 0x70) << "the caption in ColourTable[17] on [16]";
  EXPECT_EQ(attr(2, 37, 24), kFrameAttr);
  EXPECT_EQ(Text(3, 24, 3), "\xB4 A") << "the menu bar is back";
}

// GEN30.DAT lies beside DATA and not in it, so the settings can still be read after the removal,
// and saving has to make both DATA and USER007.
TEST_F(ReminderTest, AMissingUserOrDataDirectoryIsMadeWhenSaving) {
  std::filesystem::remove_all(scratch.path() / "DATA");
  Add("Kept", "", "", "");
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Messages(Stored()), std::vector<std::string>{"Kept"});
}

// The file must survive the failure: the program ends with exit code 1 and does not write its
// table over contents it could not read.
TEST_F(ReminderTest, AShortFileIsAFatalReadErrorAndIsLeftAsItWas) {
  std::filesystem::create_directories(UserDirectory());
  const std::string shortFile(100, 'x');
  std::ofstream(ReminderFile(), std::ios::binary) << shortFile;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(FileBytes(ReminderFile()), shortFile);
  const std::string log = FileBytes(scratch.path() / "QBXERROR.ERR");
  // The 100 here is the error number shown in the message too, not the length of the file.
  EXPECT_TRUE(common::testing::IsErrorLogLine(log, 100, "Reminder")) << log;
  EXPECT_EQ(keys.messages, std::vector<std::string>{" 100: Fatal QBX Error"});
}

// The verified case has to come last: its run creates the user's directory, which the refused
// cases expect to be absent.
TEST_F(ReminderTest, OnlyAVerifiedUserGetsIn) {
  WriteSettings(true);
  // An ASSERT, because without the record in the user file the accepted case could not pass and
  // the refusals would prove nothing.
  ASSERT_EQ(common::AppendUserRecord(common::UserFilePath(dataPath),
                                     common::MakeUserRecord("Alice", "", 7)),
            0);
  const struct {
    const char* user;  // nullptr: QBXUSER unset
    bool verified;
  } cases[] = {{nullptr, false}, {"", false}, {"alice", false}, {"Alice", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user ? c.user : "(unset)");
    if (c.user) {
      setenv(common::kUserNameVariable, c.user, 1);
    } else {
      unsetenv(common::kUserNameVariable);
    }
    Restart();
    // A refused run ends without reading a key, so a key is queued only for the accepted one;
    // ScriptEmpty checks that it was used.
    if (c.verified) Press(kKeyEsc);
    // A refusal also ends with 0, so the exit code does not tell the cases apart; the message and
    // the screen do.
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(keys.ScriptEmpty());
    if (c.verified) {
      EXPECT_TRUE(keys.messages.empty());
      EXPECT_EQ(Text(35, 2, 11), "[Reminders]");
      EXPECT_TRUE(std::filesystem::exists(ReminderFile()));
    } else {
      EXPECT_EQ(keys.messages, std::vector<std::string>{" User Id did not verify"});
      EXPECT_EQ(Row(1), common::Spaces(80)) << "no screen is drawn";
      EXPECT_FALSE(std::filesystem::exists(UserDirectory())) << "nothing is written";
    }
  }
}

// Each Esc after F1 closes the help box alone, and the window or menu below goes on with the same
// field. The last two Escs leave the entry window and the program.
TEST_F(ReminderTest, F1ShowsTheHelpOfTheMenuAndOfEachField) {
  Press(common::kKeyF1);  // menu: topic 1
  Press(kKeyEsc);
  Press(kKeyIns);
  Press(kKeyEnter);
  Press(common::kKeyF1);  // date field: topic 2
  Press(kKeyEsc);
  Press(kKeyEnter);
  Press(kKeyEnter);
  Press(common::kKeyF1);  // code field: topic 3
  Press(kKeyEsc);
  Press(kKeyEsc);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);

  // The help box waits for its key with the box on the screen: top left,
  // lines from column 4 on row 3.
  std::vector<std::string> shown;
  for (const common::ScreenImage& screen : keys.screensAtKeys) {
    std::string top, line;
    for (int x = 1; x <= 46; ++x) top += static_cast<char>(screen[platform::CellOffset(x, 2)]);
    for (int x = 4; x < 46; ++x) line += static_cast<char>(screen[platform::CellOffset(x, 3)]);
    // Screens without the word in the box's top line are skipped, so shown holds the first help
    // line of each topic in the order opened, cut to the 42 characters of columns 4 to 45.
    if (top.find(" Help ") != std::string::npos) shown.push_back(line);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"The REMINDER utility allows you to set up ",
                                             "DATE: This has to be entered in the format",
                                             "The CODE is the number of days before the "}));
}

}  // namespace
}  // namespace reminder::testing
