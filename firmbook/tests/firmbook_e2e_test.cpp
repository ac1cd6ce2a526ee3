// The real FIRMBOOK in real terminals under tmux, in a suite made by
// qbxsetup: a first start, the commands, the configuration screen, the
// rebuild of a book left inconsistent, and several stations on one book.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addressbook/tests/lock_holder.h"
#include "firmbook/tests/firmbook_session.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "platform/testing/tmux_session.h"

namespace {

using firmbook::testing::FileBytes;
using firmbook::testing::Quoted;
using platform::testing::TmuxSession;
namespace fs = std::filesystem;

// Types keys into the program under tmux and reads back the screen, the exit code and the bytes of
// the book's files. Add and ToPhone type into the entry screen; Company and Phone read fixed cells
// of the record shown. A session must reach the menu before it gets keys, and Add brings it back
// there. Sessions of one test share the suite directory, so a later one finds what an earlier one
// left. With two stations, the order of the key presses decides whose save comes first.
class FirmbookE2E : public firmbook::testing::FirmbookSession {
 protected:
  // Ins, each contact's first name, surname and company, F2 each; then Esc.
  static void Add(TmuxSession& s, const std::vector<std::vector<std::string>>& contacts) {
    // IC and DC are tmux's names for the Insert and Delete keys.
    Keys(s, {"IC"});
    for (const auto& c : contacts) {
      s.SendText(c[0]);
      Keys(s, {"Enter"});
      s.SendText(c[1]);
      // The first Enter leaves the surname, the other two pass the fields between it and the
      // company.
      Keys(s, {"Enter", "Enter", "Enter"});
      s.SendText(c[2]);
      // The entry screen stays open for the next contact after F2, so Insert is needed only once.
      Keys(s, {"F2"});
    }
    Keys(s, {"Escape"});
    AtMenu(s);
  }
  // From First to Phone No inside the entry screen, whose editor takes
  // keys typed ahead.
  static void ToPhone(TmuxSession& s) {
    // One SendKeys and one wait for all ten; Keys would wait for the screen to settle after each.
    s.SendKeys(std::vector<std::string>(10, "Enter"));
    ASSERT_TRUE(s.WaitStable(std::chrono::milliseconds(150))) << s.ScreenText();
  }
  static std::string Company(TmuxSession& s) {
    // Code page 437 has one byte per character, so substr counts screen columns.
    const std::string row = s.RowCp437(8).substr(17, 40);
    // On a blank field find_last_not_of gives npos, and npos + 1 wraps to 0: the result is "".
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  static std::string Phone(TmuxSession& s) {
    const std::string row = s.RowCp437(14).substr(17, 35);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

TEST_F(FirmbookE2E, FirstStartAddBrowseUpdateDelete) {
  const fs::path book = suite_ / "SALES";
  // The inner quotes are for sh, which would otherwise eat the backslashes. C: is the scratch
  // root, so this path is suite_ / "SALES".
  TmuxSession s = Start("'/DC:\\SUITE\\SALES'");
  ASSERT_TRUE(s.WaitForText("Unable to find data directory")) << s.ScreenText();
  EXPECT_NE(s.ScreenText().find("C:\\SUITE\\SALES"), std::string::npos);
  Keys(s, {"y", "Enter"});
  AtMenu(s);
  // Three fields of 51 bytes, each a length byte and room for 50 characters.
  EXPECT_EQ(FileBytes(book / "CACFG30.DAT").size(), 153u);
  EXPECT_TRUE(fs::exists(Data() / "PHONE30.DAT")) << "the phone link is on, to DataPath";

  Add(s,
      {{"Anna", "Smith", "Zeta plc"}, {"Bob", "Jones", "Acme Ltd"}, {"Carl", "Brown", "Midway"}});
  EXPECT_NE(s.Row(2).find("3 records"), std::string::npos) << s.Row(2);

  std::vector<std::string> order;
  // The contacts went in as Zeta, Acme, Midway but come out by company. The fourth n wraps from
  // Zeta to Acme, and the first p wraps back to Zeta.
  for (const char* key : {"n", "n", "n", "n", "p", "p"}) {
    Keys(s, {key});
    order.push_back(Company(s));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Acme Ltd", "Midway", "Zeta plc", "Acme Ltd",
                                             "Zeta plc", "Midway"}));

  // Update Midway's phone number.
  Keys(s, {"u"});
  ToPhone(s);
  s.SendText("0123 456");
  Keys(s, {"F2"});
  AtMenu(s);
  // Going to Acme and back checks the record as browsing finds it, not what the edit left on
  // screen.
  Keys(s, {"p", "n"});
  EXPECT_EQ(Company(s), "Midway");
  EXPECT_EQ(Phone(s), "0123 456");

  // Delete it: Zeta follows in company order.
  Keys(s, {"DC"});
  ASSERT_TRUE(s.WaitForText("Are you sure you want to delete this record (Y/N) ?"));
  Keys(s, {"y"});
  AtMenu(s);
  EXPECT_EQ(Company(s), "Zeta plc");
  EXPECT_NE(s.Row(2).find("2 records"), std::string::npos) << s.Row(2);
  Leave(s);
  EXPECT_FALSE(fs::exists(Data() / "QBX_WS.LOG")) << "the station was given back";
}

TEST_F(FirmbookE2E, ConfigureScreenEscWritesNothing) {
  TmuxSession s = Start("/S");
  ASSERT_TRUE(s.WaitForText("[Configure Address Book]")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Address book name"));
  // Read before any key is typed: the file already exists in full, so a later difference could
  // only come from this screen.
  const std::string before = FileBytes(Data() / "CACFG30.DAT");
  ASSERT_EQ(before.size(), 153u);
  s.SendText("Changed");
  Keys(s, {"Down"});
  ASSERT_TRUE(s.WaitForText("Full DOS Path and Name of editor")) << s.ScreenText();
  // Not through Keys, which waits for a settled screen while the program is ending here.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_EQ(FileBytes(Data() / "CACFG30.DAT"), before);
}

TEST_F(FirmbookE2E, BookLeftInconsistentIsRefusedAndRebuilt) {
  {
    TmuxSession s = Start();
    AtMenu(s);
    Add(s, {{"Anna", "Smith", "Zeta plc"}, {"Bob", "Jones", "Acme Ltd"}});
    Leave(s);
  }
  // What a station killed inside its write lock leaves: the dirty byte set
  // and an index that no longer holds the records.
  {
    // Both in and out are needed: out alone would truncate the file. The end of the block closes
    // the stream, so the byte is written before the program starts.
    std::fstream data(Data() / "CNAMES30.DAT", std::ios::in | std::ios::out | std::ios::binary);
    data.seekp(20);
    data.put('\x01');
  }
  fs::resize_file(Data() / "CNAMES30.IX", 0);
  {
    TmuxSession s = Start();
    ASSERT_TRUE(s.WaitForText("Files could not be opened. Program aborting.")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForExit(std::chrono::milliseconds(15000))) << s.ScreenText();
    // A refused start also ends with 0, so only the text tells it from a normal run.
    EXPECT_EQ(s.ExitCode(), 0);
  }
  {
    TmuxSession s = Start("/BX");
    ASSERT_TRUE(s.WaitForExit(std::chrono::milliseconds(15000))) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
  }
  TmuxSession s = Start();
  AtMenu(s);
  // The index was emptied, so the count and the order below rest on the records still in
  // CNAMES30.DAT.
  EXPECT_NE(s.Row(2).find("2 records"), std::string::npos) << s.Row(2);
  Keys(s, {"n"});
  EXPECT_EQ(Company(s), "Acme Ltd");
  Keys(s, {"n"});
  EXPECT_EQ(Company(s), "Zeta plc");
  Leave(s);
}

TEST_F(FirmbookE2E, TwoStationsSeeEachOthersChanges) {
  TmuxSession a = Start();
  AtMenu(a);
  Add(a, {{"Anna", "Smith", "Acme Ltd"}, {"Bob", "Jones", "Beta Co"}});
  TmuxSession b = Start();
  AtMenu(b);
  Keys(a, {"n"});
  Keys(b, {"n"});
  // Both stations must stand on the same record, or the saves below would not collide.
  ASSERT_EQ(Company(b), "Acme Ltd");

  // B edits while A saves; B's save meets A's version.
  Keys(b, {"u"});
  ToPhone(b);
  b.SendText("222");
  Keys(a, {"u"});
  ToPhone(a);
  a.SendText("111");
  Keys(a, {"F2"});
  AtMenu(a);
  Keys(b, {"F2"});
  ASSERT_TRUE(b.WaitForText("Entry has been modified by another user, Overwrite ?"))
      << b.ScreenText();
  Answer(b, "n");
  // B edits A's version now.
  EXPECT_EQ(Phone(b), "111");
  Keys(b, {"Escape"});
  AtMenu(b);

  // Y on the question stores B's edit.
  Keys(b, {"u"});
  ToPhone(b);
  // Ctrl-Y empties the field, which holds 111 from the first round, so that 444 stands alone.
  b.SendKeys({"C-y"});
  b.SendText("444");
  Keys(a, {"u"});
  ToPhone(a);
  a.SendKeys({"C-y"});
  a.SendText("333");
  Keys(a, {"F2"});
  AtMenu(a);
  Keys(b, {"F2"});
  ASSERT_TRUE(b.WaitForText("Entry has been modified by another user, Overwrite ?"));
  Answer(b, "y");
  AtMenu(b);
  // A still shows its own 333; moving to Beta and back makes it fetch what B stored.
  Keys(a, {"n", "p"});
  EXPECT_EQ(Company(a), "Acme Ltd");
  EXPECT_EQ(Phone(a), "444");

  // A deletes what B is editing.
  Keys(b, {"u"});
  b.SendText("x");
  Keys(a, {"DC"});
  Answer(a, "y");
  AtMenu(a);
  Keys(b, {"F2"});
  ASSERT_TRUE(b.WaitForText("Record deleted by other user. Continuing...")) << b.ScreenText();
  AtMenu(b);
  // The blank after "record" pins the singular, which "2 records" cannot match.
  EXPECT_NE(b.Row(2).find("1 record "), std::string::npos) << b.Row(2);
  Leave(a);
  Leave(b);
}

TEST_F(FirmbookE2E, HeldWriteLockAsksTheInUseQuestion) {
  TmuxSession a = Start();
  AtMenu(a);
  Add(a, {{"Anna", "Smith", "Acme Ltd"}});

  // Another station holds the write lock on the book for a while.
  book::testing::WriteLockHolder holder(platform::DosNameOf(Data().string()) + "\\QBX_WS.LOG",
                                        platform::DosNameOf(Data().string()) + "\\CNAMES30");
  // Without the lock the save would go through and the question below would never come.
  ASSERT_TRUE(holder.Holding());

  Keys(a, {"IC"});
  a.SendText("Carl");
  Keys(a, {"F2"});
  ASSERT_TRUE(a.WaitForText("The file is currently in use. Try again (Y/N) ?")) << a.ScreenText();
  Keys(a, {"n"});
  // After n an add is still in the entry screen, so Esc leaves that and not the program. The
  // holder lives to the end of the test, so Leave too runs under the held lock.
  Keys(a, {"Escape"});
  AtMenu(a);
  EXPECT_NE(a.Row(2).find("1 record "), std::string::npos) << a.Row(2);
  Leave(a);
}

TEST_F(FirmbookE2E, UpdateNotStoredUnderAHeldLockLeavesTheStoredVersionCurrent) {
  TmuxSession a = Start();
  AtMenu(a);
  Add(a, {{"Anna", "Smith", "Acme Ltd"}, {"Bob", "Jones", "Beta plc"}});
  Keys(a, {"N"});
  ASSERT_EQ(Company(a), "Acme Ltd");

  {
    // The lock lasts only for this block; the delete after it needs the book free.
    book::testing::WriteLockHolder holder(platform::DosNameOf(Data().string()) + "\\QBX_WS.LOG",
                                          platform::DosNameOf(Data().string()) + "\\CNAMES30");
    ASSERT_TRUE(holder.Holding());
    // Four Enters lead from First to the company, and Ctrl-Y clears it for the new name.
    Keys(a, {"U", "Enter", "Enter", "Enter", "Enter", "C-y"});
    a.SendText("Zulu");
    Keys(a, {"F2"});
    ASSERT_TRUE(a.WaitForText("The file is currently in use. Try again (Y/N) ?")) << a.ScreenText();
    Answer(a, "n");
    AtMenu(a);
    EXPECT_EQ(Company(a), "Acme Ltd") << "the edit was not stored";
  }
  // Delete compares with the stored record: no other user changed it.
  Keys(a, {"Delete"});
  Answer(a, "y");
  ASSERT_TRUE(a.WaitStable(std::chrono::milliseconds(400))) << a.ScreenText();
  EXPECT_EQ(Company(a), "Beta plc") << a.ScreenText();
  Leave(a);
}

TEST_F(FirmbookE2E, SingleUserKindRefusesASecondStation) {
  TmuxSession a = Start("", "0");
  AtMenu(a);
  Add(a, {{"Anna", "Smith", "Acme Ltd"}});
  // Taken while A has the book open and idle, so any change would be the work of B's refused
  // start.
  const std::string before = FileBytes(Data() / "CNAMES30.DAT");
  TmuxSession b = Start("", "0");
  ASSERT_TRUE(b.WaitForText("Phone book in use by another station. Program aborting."))
      << b.ScreenText();
  ASSERT_TRUE(b.WaitForExit(std::chrono::milliseconds(15000)));
  EXPECT_EQ(b.ExitCode(), 0);
  EXPECT_EQ(FileBytes(Data() / "CNAMES30.DAT"), before);
  Leave(a);
}

TEST_F(FirmbookE2E, HangUpClosesTheBookCleanly) {
  TmuxSession s = Start();
  AtMenu(s);
  Add(s, {{"Anna", "Smith", "Acme Ltd"}});
  ASSERT_TRUE(s.Tmux({"kill-pane", "-t", "qbx:0.0"}));  // the terminal goes away
  // With the pane gone there is no exit to wait for. The vanishing of QBX_WS.LOG serves as the
  // sign instead, polled for up to 100 times 50 ms, 5 seconds.
  for (int i = 0; i < 100 && fs::exists(Data() / "QBX_WS.LOG"); ++i) usleep(50000);
  EXPECT_EQ(FileBytes(Data() / "CNAMES30.DAT")[20], 0) << "closed, not left dirty";
}

}  // namespace
