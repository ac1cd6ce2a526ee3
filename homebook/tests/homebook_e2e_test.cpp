// The real HOMEBOOK in a real terminal under tmux, in a suite made by
// qbxsetup whose drive C: is the test's scratch directory; the files it
// leaves are read back through the engine once it has ended.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "homebook/home_record.h"
#include "homebook/tests/expected_help.h"
#include "homebook/tests/stored_sets.h"
#include "platform/dos_file.h"
#include "platform/testing/tmux_session.h"

namespace homebook {
namespace {

using platform::testing::TmuxSession;
using testing::ReadInKeyOrder;
using testing::Stored;
namespace fs = std::filesystem;

constexpr const char* kMenuBar = " Add  Update  Delete  Next  Prev  Find  Transfer ";

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A length-prefixed text of capacity n as the files hold it: the unused
// bytes zero.
std::string Text(const std::string& s, std::size_t n) {
  return static_cast<char>(s.size()) + s + std::string(n - s.size(), '\0');
}

std::string DosName(const fs::path& p) {
  return platform::DosNameOf(p.string());
}

HomeRecord AsHomeRecord(const std::string& bytes) {
  HomeRecord r;
  EXPECT_EQ(bytes.size(), sizeof r);
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r;
}

class HomebookE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "homebook-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ASSERT_EQ(
        std::system(("QBX_DRIVE_C=" + Quoted(root_.string()) + " " + Quoted(QBX_QBXSETUP_PATH) +
                     " init " + Quoted((root_ / "suite").string()))
                        .c_str()),
        0);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // A program of the suite started in the suite directory, drive C: being
  // the scratch directory, user number 7.
  TmuxSession Start(const char* program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return TmuxSession({.command = args,
                        .workingDirectory = (root_ / "suite").string(),
                        .environment = {{"QBX_DRIVE_C", root_.string()}, {"QBXUSERNO", "7"}},
                        .unset = {"QBXUSER", "NO_COLOR", "QBX_NETKIND"}});
  }
  TmuxSession Home(std::vector<std::string> args = {"/DC:\\HOME"}) {
    return Start(QBX_HOMEBOOK_PATH, std::move(args));
  }

  // Waits until the menu bar is back and the program sits in its key wait.
  static void AtMenu(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForText(kMenuBar)) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  // The text of an entry field: window column 11, row 6 is field (1, 1).
  static std::string FieldOnScreen(TmuxSession& s, int column, int row, int length) {
    const std::string text = s.RowCp437(5 + row).substr(9 + column, length);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static std::string FirstOnScreen(TmuxSession& s) { return FieldOnScreen(s, 15, 1, 25); }
  static std::string HomeNoOnScreen(TmuxSession& s) { return FieldOnScreen(s, 15, 9, 35); }

  // The record count: a blank and 5 columns from column 10 of row 3.
  static std::string CountOnScreen(TmuxSession& s) { return s.RowCp437(3).substr(9, 14); }

  // The help box of an expected topic, its first line at (x, y).
  static void ExpectHelpBox(TmuxSession& s, int topic, int x, int y) {
    SCOPED_TRACE("help topic " + std::to_string(topic));
    const auto lines = testing::ExpectedLines(testing::Expected(topic));
    ASSERT_TRUE(s.WaitForText(" Press any key ")) << s.ScreenText();
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(s.RowCp437(y + static_cast<int>(i)).substr(x - 1, lines[i].size()), lines[i])
          << s.ScreenText();
  }

  // A key closes the box; a key typed at once after it would be taken for
  // the second byte of the closing key and dropped.
  static void CloseHelp(TmuxSession& s) {
    s.SendText(" ");
    ASSERT_TRUE(s.WaitForTextGone(" Press any key ")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  // Add: each record typed as its fields' texts (Tab between them), F2.
  static void Add(TmuxSession& s, const std::vector<std::vector<std::string>>& records) {
    s.SendKeys({"IC"});
    ASSERT_TRUE(s.WaitForText("F2-Accept")) << s.ScreenText();
    for (const auto& fields : records) {
      const std::string before = CountOnScreen(s);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) s.SendKeys({"Tab"});
        s.SendText(fields[i]);
      }
      s.SendKeys({"F2"});
      ASSERT_TRUE(s.WaitForTextGone(before)) << s.ScreenText();
      ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    }
    s.SendKeys({"Escape"});
    AtMenu(s);
  }

  // A menu command by its hot letter; the screen settled afterwards.
  static void Command(TmuxSession& s, const char* letter) {
    s.SendText(letter);
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }

  static void Leave(TmuxSession& s) {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }

  fs::path root_;
};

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
  s.SendText("u");
  ASSERT_TRUE(s.WaitForText("F2-Accept")) << s.ScreenText();
  for (int i = 1; i < kHomeNo; ++i) s.SendKeys({"Tab"});
  s.SendKeys({"C-y"});
  s.SendText("0777 12");
  s.SendKeys({"F2"});
  AtMenu(s);
  EXPECT_EQ(HomeNoOnScreen(s), "0777 12");

  // Deleting Bert shows the next record by first name, Carl.
  while (FirstOnScreen(s) != "Bert") Command(s, "n");
  s.SendText("d");
  ASSERT_TRUE(s.WaitForText("Are you sure you want to delete this record (Y/N) ?"))
      << s.ScreenText();
  s.SendText("y");
  ASSERT_TRUE(s.WaitForText("     3 records")) << s.ScreenText();
  AtMenu(s);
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

}  // namespace
}  // namespace homebook
