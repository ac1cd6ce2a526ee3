// The phone book's screen under tmux, started in the suite directory as the
// main menu starts it: entries of both books found by name and by company,
// the whole entry on Enter, help on F1, Esc to leave, and the phone book
// left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "phonebook/tests/phone_suite.h"
#include "platform/testing/tmux_session.h"

namespace phonebook::testing {
namespace {

using platform::testing::TmuxSession;
using std::chrono::milliseconds;

class PhonebookE2E : public PhoneSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Available()) << "tmux cannot be run: scripts/deps.sh installs it";
    PhoneSuite::SetUp();
  }

  TmuxSession Start() const {
    const std::string script = "eval \"$(" + Quoted(QBX_QBXSETUP_PATH) + " env Anna)\" && exec " +
                               Quoted(QBX_PHONEBOOK_PATH);
    return TmuxSession({.command = {"sh", "-c", script},
                        .workingDirectory = suite_.string(),
                        .environment = {{"QBX_DRIVE_C", root_.string()}, {"QBX_NETKIND", "2"}}});
  }
  static void Settle(TmuxSession& s) {
    ASSERT_TRUE(s.WaitStable(milliseconds(200))) << s.ScreenText();
  }
  static void Type(TmuxSession& s, const std::string& text) {
    for (char c : text) {
      s.SendText(std::string(1, c));
      Settle(s);
    }
  }
  static void Keys(TmuxSession& s, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      s.SendKeys({k});
      Settle(s);
    }
  }
  static void Leave(TmuxSession& s) {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  // The names on the list's rows, trimmed, up to the first empty row.
  static std::vector<std::string> ListedNames(TmuxSession& s) {
    std::vector<std::string> names;
    for (int row = 9; row <= 21; ++row) {
      std::string name = s.RowCp437(row).substr(4, 18);
      name.erase(name.find_last_not_of(' ') + 1);
      if (name.empty()) break;
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(PhonebookE2E, FindsBothBooksEntriesByNameAndByCompanyAndShowsOneWhole) {
  MakeBothBooks();
  const std::string before = PhoneFiles(Data());
  {
    TmuxSession s = Start();
    ASSERT_TRUE(s.WaitForText("6 entries")) << s.ScreenText();
    Settle(s);
    EXPECT_NE(s.Row(1).find("The Quillbox - V3.1"), std::string::npos);
    EXPECT_NE(s.Row(2).find("[Phone Book]"), std::string::npos);
    EXPECT_NE(s.Row(4).find("Begins with :"), std::string::npos);

    // By name and by company (Smithers & Co), case ignored, as typed.
    Type(s, "s");
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"Adams", "Smith", "smithson"}));
    Type(s, "MITHS");
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"smithson"}));
    EXPECT_NE(s.Row(23).find("1 entry"), std::string::npos) << s.Row(23);
    const std::string row = s.RowCp437(9);
    EXPECT_EQ(row.substr(23, 4), "Bert");
    EXPECT_EQ(row.substr(44, 8), "0777 888");
    EXPECT_EQ(row.substr(74, 1), "P");

    // A private contact by its first name, the private book's company.
    Keys(s, {"C-y"});
    EXPECT_EQ(ListedNames(s).size(), 6u);
    Type(s, "anna");
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"Jones"}));

    // The company book's Acme by name and Smith by company, listed once each.
    Keys(s, {"BSpace", "BSpace", "BSpace", "BSpace"});
    Type(s, "acme");
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"Acme", "Smith"}));
    Keys(s, {"Down", "Enter"});
    ASSERT_TRUE(s.WaitForText("Phone Book Entry")) << s.ScreenText();
    const std::string whole = s.ScreenText();
    for (const char* line : {"Name    : Smith", "Company : Acme Ltd", "Phone   : 0200 300",
                             "Fax     : 0200 301", "Book    : Company Address Book (C)"})
      EXPECT_NE(whole.find(line), std::string::npos) << line << "\n" << whole;
    Keys(s, {"F1"});
    EXPECT_NE(s.ScreenText().find("Press any key to go back to the list."), std::string::npos);
    Keys(s, {"x"});
    Keys(s, {"Escape"});
    EXPECT_EQ(s.ScreenText().find("Phone Book Entry"), std::string::npos) << s.ScreenText();
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"Acme", "Smith"}));

    Keys(s, {"F1"});
    EXPECT_NE(s.ScreenText().find("Esc         - leave the phone book"), std::string::npos);
    Keys(s, {"x"});
    Leave(s);
  }
  EXPECT_EQ(PhoneFiles(Data()), before);
}

TEST_F(PhonebookE2E, ReadsBesideABookThatWritesAndSaysWhenThereIsNone) {
  TmuxSession s = Start();
  ASSERT_TRUE(s.WaitForText("No phone book in " + DosData().substr(0, DosData().size() - 1)))
      << s.ScreenText();
  Leave(s);

  // The company book's import writes PHONE30 while the phone book reads it.
  MakeBothBooks();
  TmuxSession reader = Start();
  ASSERT_TRUE(reader.WaitForText("6 entries")) << reader.ScreenText();
  std::ofstream(suite_ / "new.csv") << ",,Ward\n";
  ASSERT_EQ(Shell(suite_, Quoted(QBX_QBXSETUP_PATH) + " import new.csv >/dev/null"), 0);
  Type(reader, "w");
  EXPECT_EQ(ListedNames(reader), (std::vector<std::string>{"Ward"}));
  EXPECT_EQ(reader.RowCp437(9).substr(74, 1), "C");
  Leave(reader);
}

}  // namespace
}  // namespace phonebook::testing
