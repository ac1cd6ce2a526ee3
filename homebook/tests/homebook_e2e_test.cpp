// The real HOMEBOOK under tmux: a first start, the commands on one book,
// the configuration screen, help on screen, a short configuration file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/tests/error_log_line.h"
#include "homebook/tests/homebook_session.h"
#include "isam/database.h"

namespace homebook {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the fixture and its helpers

TEST_F(HomebookE2E, FirstStartAddNextPrevInFirstNameOrderUpdateAndDelete) {
  TmuxSession s = Home();
  ASSERT_TRUE(s.WaitForText("Unable to find data directory - Do you want to create it (Y/N) ?"))
      << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"F1"});
  ExpectHelpBox(s, 11, 4, 3);
  CloseHelp(s);
  s.SendText("y");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("[Private Address Book]")) << s.ScreenText();
  AtMenu(s);
  // The name in brackets from column 39 minus half its length, the count
  // at column 10 of row 3.
  EXPECT_EQ(s.RowCp437(2).substr(28, 22), "[Private Address Book]");
  EXPECT_EQ(CountOnScreen(s), "     0 records");
  // PACFG30.DAT: BookName and PhonePath, the phone book in DataPath.
  EXPECT_EQ(FileBytes(root_ / "HOME" / "PACFG30.DAT"),
            Text("Private Address Book", 50) + Text("C:\\suite\\DATA", 50));

  // F1 on the menu bar: topic 1 at the top left.
  s.SendKeys({"F1"});
  ExpectHelpBox(s, 1, 4, 3);
  CloseHelp(s);
  AtMenu(s);

  Add(s, {{"Anna", "Smith", "Ms", "1 High Street", "", "", "", "", "0123 456"},
          {"anna", "Jones"},
          {"Bert", "Adams"},
          {"Carl", "Brown"}});
  EXPECT_EQ(CountOnScreen(s), "     4 records");

  // Key 1 holds the first name upper-cased: Anna and anna side by side.
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    Command(s, "n");
    seen.push_back(FirstOnScreen(s));
  }
  std::vector<std::string> annas{seen[0], seen[1]};
  std::sort(annas.begin(), annas.end());
  EXPECT_EQ(annas, (std::vector<std::string>{"Anna", "anna"}));
  EXPECT_EQ(seen[2], "Bert");
  EXPECT_EQ(seen[3], "Carl");
  EXPECT_EQ(seen[4], seen[0]);  // past the last comes the first
  Command(s, "p");
  EXPECT_EQ(FirstOnScreen(s), "Carl");  // before the first comes the last
  Command(s, "p");
  EXPECT_EQ(FirstOnScreen(s), "Bert");

  // Update Anna Smith's home number.
  while (FieldOnScreen(s, 15, 2, 25) != "Smith") Command(s, "n");
  UpdateHomeNo(s, "0777 12");
  EXPECT_EQ(HomeNoOnScreen(s), "0777 12");

  // Deleting Bert shows the next record by first name, Carl.
  while (FirstOnScreen(s) != "Bert") Command(s, "n");
  DeleteShown(s, "     3 records");
  EXPECT_EQ(FirstOnScreen(s), "Carl");
  Leave(s);

  const auto stored = ReadInKeyOrder(DosName(root_ / "HOME" / "PNAMES30"), 409, 1);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].key, "ANNA");
  EXPECT_EQ(stored[1].key, "ANNA");
  EXPECT_EQ(stored[2].key, "CARL");
  for (const Stored& r : stored) {
    const HomeRecord h = AsHomeRecord(r.bytes);
    if (h.Surname.str() != "Smith") continue;
    EXPECT_EQ(h.Title.str(), "Ms");
    EXPECT_EQ(h.Address1.str(), "1 High Street");
    EXPECT_EQ(h.HomeNo.str(), "0777 12");
  }
  const auto bySurname = ReadInKeyOrder(DosName(root_ / "HOME" / "PNAMES30"), 409, 2);
  ASSERT_EQ(bySurname.size(), 3u);
  EXPECT_EQ(bySurname[0].key, "BROWN");
  EXPECT_EQ(bySurname[1].key, "JONES");
  EXPECT_EQ(bySurname[2].key, "SMITH");
}

TEST_F(HomebookE2E, ConfigurationScreenEditsTheTwoTextsOfPacfg30) {
  fs::create_directories(root_ / "HOME");
  fs::create_directories(root_ / "PHONE" / "USER007");
  {
    TmuxSession s = Home({"/DC:\\HOME", "/S"});
    ASSERT_TRUE(s.WaitForText("[Configure Address Book]")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    // The defaults are written before the screen shows them.
    EXPECT_EQ(FileBytes(root_ / "HOME" / "PACFG30.DAT"),
              Text("Private Address Book", 50) + Text("C:\\suite\\DATA", 50));
    EXPECT_NE(s.Row(10).find("Address book name"), std::string::npos) << s.ScreenText();
    // The window from (4, 9) to (77, 16); labels right-aligned in 13
    // columns from column 6, the values from column 22.
    EXPECT_EQ(s.RowCp437(9)[3], '\xDA');
    EXPECT_EQ(s.RowCp437(16)[76], '\xD9');
    EXPECT_EQ(s.RowCp437(12).substr(5, 36), "         Name:  Private Address Book");
    EXPECT_EQ(s.RowCp437(14).substr(5, 29), "   Phone Path:  C:\\suite\\DATA");

    // Topic 9 at the bottom right: 4 lines of 41, box from (35, 17).
    s.SendKeys({"F1"});
    ExpectHelpBox(s, 9, 36, 18);
    CloseHelp(s);
    s.SendKeys({"C-y"});
    s.SendText("Family and Friends");
    s.SendKeys({"Down"});
    ASSERT_TRUE(s.WaitForText("DOS Path where Phone book data will be sent")) << s.ScreenText();
    EXPECT_NE(s.Row(10).find("DOS Path where Phone book data will be sent"), std::string::npos);

    // Topic 10 at the top left.
    s.SendKeys({"F1"});
    ExpectHelpBox(s, 10, 4, 3);
    CloseHelp(s);
    s.SendKeys({"C-y"});
    s.SendText("c:\\phone\\%userdir%");  // an upper-case field
    s.SendKeys({"F2"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
  }
  EXPECT_EQ(FileBytes(root_ / "HOME" / "PACFG30.DAT"),
            Text("Family and Friends", 50) + Text("C:\\PHONE\\%USERDIR%", 50));

  // The next start shows the new name and keeps its phone book in the
  // user's directory of the phone path.
  TmuxSession s = Home();
  ASSERT_TRUE(s.WaitForText("[Family and Friends]")) << s.ScreenText();
  AtMenu(s);
  EXPECT_EQ(s.RowCp437(2).substr(29, 20), "[Family and Friends]");
  Leave(s);
  EXPECT_TRUE(fs::exists(root_ / "PHONE" / "USER007" / "PHONE30.DAT"));
}

TEST_F(HomebookE2E, AShortConfigurationFileEndsTheProgramThroughTheErrorLog) {
  fs::create_directories(root_ / "HOME");
  const std::string shortFile = Text("Private Address Book", 50) + Text("", 49);  // 101 bytes
  std::ofstream(root_ / "HOME" / "PACFG30.DAT", std::ios::binary) << shortFile;
  TmuxSession s = Home();
  ASSERT_TRUE(s.WaitForText("100: Fatal QBX Error")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 1);
  EXPECT_TRUE(s.TerminalRestored());
  EXPECT_EQ(FileBytes(root_ / "HOME" / "PACFG30.DAT"), shortFile);
  EXPECT_TRUE(common::testing::HasLocationBetween(FileBytes(root_ / "suite" / "QBXERROR.ERR"),
                                                  "QBX Error 100 in Homebook at ",
                                                  " - C:\\HOME\\PACFG30.DAT is too short\r\n"))
      << FileBytes(root_ / "suite" / "QBXERROR.ERR");
  EXPECT_FALSE(fs::exists(root_ / "HOME" / "PNAMES30.DAT"));
}

TEST_F(HomebookE2E, AnEmptyPhonePathKeepsTheBookAndWritesNoPhoneEntries) {
  fs::create_directories(root_ / "HOME");
  std::ofstream(root_ / "HOME" / "PACFG30.DAT", std::ios::binary)
      << Text("Private Address Book", 50) + Text("", 50);
  {
    TmuxSession s = Home();
    AtMenu(s);
    Add(s, {{"Anna", "Smith", "", "", "", "", "", "", "0123 456"}});
    Command(s, "n");
    UpdateHomeNo(s, "0777");
    Leave(s);
  }
  const auto stored = ReadInKeyOrder(DosName(root_ / "HOME" / "PNAMES30"), 409, 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(AsHomeRecord(stored[0].bytes).HomeNo.str(), "0777");
  EXPECT_FALSE(fs::exists(root_ / "suite" / "DATA" / "PHONE30.DAT"));
  EXPECT_FALSE(fs::exists(root_ / "HOME" / "PHONE30.DAT"));
}

TEST_F(HomebookE2E, PrevShowsTheErrorOfARecordThatCannotBeReadAndNextDoesNot) {
  fs::create_directories(root_ / "HOME");
  {
    TmuxSession s = Home();
    AtMenu(s);
    Add(s, {{"Anna", "Smith"}});
    Leave(s);
  }
  // A key 1 entry last in first-name order whose record lies past the end
  // of the data file.
  isam::DbStartup();
  isam::DbInitPagePool(0);
  isam::DbNetStart(false);
  isam::FileSet* set = nullptr;
  isam::DbOpenFileSet(set, DosName(root_ / "HOME" / "PNAMES30"));
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  isam::DbLockAll();
  isam::DbAddKey(set, 1, 99, "ZOE");
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  isam::DbUnlockAll();
  isam::DbCloseFileSet(set);
  isam::DbDonePagePool();
  isam::DbNetStop();

  TmuxSession s = Home();
  AtMenu(s);
  Command(s, "n");
  ASSERT_EQ(FirstOnScreen(s), "Anna");
  s.SendText("n");  // onto the entry: Next shows no error
  ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(500))) << s.ScreenText();
  EXPECT_EQ(s.Row(25).find("Error"), std::string::npos) << s.ScreenText();
  Command(s, "n");
  ASSERT_EQ(FirstOnScreen(s), "Anna");
  s.SendText("p");  // back round onto it: Prev shows the read's error
  ASSERT_TRUE(s.WaitForText(" Error  : 10070")) << s.ScreenText();
  // The message stays its 3 seconds; the menu drops a key typed meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  AtMenu(s);
  Leave(s);
}

}  // namespace
}  // namespace homebook
