// The real HOMEBOOK under tmux: Find on either key or sequentially, told
// apart by the order of the records it offers; the Transfer menu, its
// place and the items Right and Left lead to; label, selected label and
// export files read back byte for byte; an import of UTF-8 text with LF
// line ends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "homebook/tests/homebook_session.h"

namespace homebook {
namespace {

using namespace testing;  // the fixture and its helpers
using std::chrono::milliseconds;

class HomebookFindTransferE2E : public HomebookE2E {
 protected:
  // A book whose record order, first-name order and surname order all
  // differ: Bob Sands, Bert Smythe, Anna, Carl Sage.
  static void Fill(TmuxSession& s) {
    ASSERT_TRUE(s.WaitForText("Do you want to create it (Y/N) ?")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    s.SendText("y");
    s.SendKeys({"Enter"});
    AtMenu(s);
    Add(s, {{"Bob", "Sands", "Dr", "2 Mill Lane", "Upton", "", "Kent", "ct1 2ab", "0111"},
            {"Bert", "Smythe", "Dr"},
            {"Anna", "", "", "1 High Street"},
            {"Carl", "Sage", "Mr"}});
  }

  // Find with criteria typed field by field (Tab between), up to the first
  // record offered.
  static void Find(TmuxSession& s, const std::vector<std::string>& criteria) {
    s.SendText("f");
    ASSERT_TRUE(s.WaitForText("Enter in search criteria")) << s.ScreenText();
    for (std::size_t i = 0; i < criteria.size(); ++i) {
      if (i > 0) s.SendKeys({"Tab"});
      s.SendText(criteria[i]);
    }
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    // The hint of the criteria screen is still there after the fields.
    EXPECT_EQ(s.Row(25).substr(0, 25), " Enter in search criteria") << s.ScreenText();
    s.SendKeys({"F2"});
    ASSERT_TRUE(s.WaitForText("Is this the record you want (Y/N) ?")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  }
  // N to the record offered: the search goes on to the next one.
  static void NotThisOne(TmuxSession& s) {
    s.SendText("n");
    ASSERT_TRUE(s.WaitStable(milliseconds(400))) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Is this the record you want (Y/N) ?")) << s.ScreenText();
  }
  static void TakeIt(TmuxSession& s) {
    s.SendText("y");
    AtMenu(s);
  }
  static std::string Offered(TmuxSession& s) {
    return FirstOnScreen(s) + " " + FieldOnScreen(s, 15, 2, 25);
  }

  // A label or export file: its pick-list letter, name, criteria (none
  // for all records) and the answer to the prompt question; include
  // answers the include question of each record offered.
  static void WriteFile(TmuxSession& s, const char* letter, const std::string& name,
                        const std::vector<std::string>& criteria, const char* prompt,
                        const std::vector<std::string>& include = {}) {
    s.SendText("t");
    ASSERT_TRUE(s.WaitForText("Create label file")) << s.ScreenText();
    s.SendText(letter);
    ASSERT_TRUE(s.WaitForText("File Name:")) << s.ScreenText();
    s.SendText(name);
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText("Enter in search criteria")) << s.ScreenText();
    for (std::size_t i = 0; i < criteria.size(); ++i) {
      if (i > 0) s.SendKeys({"Tab"});
      s.SendText(criteria[i]);
    }
    s.SendKeys({"F2"});
    ASSERT_TRUE(s.WaitForText("Prompt for individual records to be included (Y/N) ?"))
        << s.ScreenText();
    s.SendText(prompt);
    for (const std::string& answer : include) {
      ASSERT_TRUE(s.WaitForText("Do you want to include this record (Y/N) ?")) << s.ScreenText();
      ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
      s.SendKeys({answer});
      ASSERT_TRUE(s.WaitStable(milliseconds(400))) << s.ScreenText();
    }
    ASSERT_TRUE(s.WaitForText("exported to " + name + ".ACD - Press any key")) << s.ScreenText();
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
    s.SendKeys({"Escape"});
    AtMenu(s);
  }
};

TEST_F(HomebookFindTransferE2E, FindUsesSurnameThenFirstNameKeyElseReadsTheBookInRecordOrder) {
  TmuxSession s = Home();
  Fill(s);
  struct Case {
    std::vector<std::string> criteria;
    std::vector<std::string> offered;  // in the order offered
  };
  const std::vector<Case> cases = {
      // First only: key 1, first-name order.
      {{"b"}, {"Bert Smythe", "Bob Sands"}},
      // Surname only: key 2, surname order.
      {{"", "s"}, {"Carl Sage", "Bob Sands", "Bert Smythe"}},
      // Both: key 2 is chosen, the first name still has to match.
      {{"b", "s"}, {"Bob Sands", "Bert Smythe"}},
      // Title only: the sequential search, in the order stored.
      {{"", "", "dr"}, {"Bob Sands", "Bert Smythe"}},
      // First and title: sequential too.
      {{"b", "", "dr"}, {"Bob Sands", "Bert Smythe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.criteria));
    Find(s, c.criteria);
    for (std::size_t i = 0; i < c.offered.size(); ++i) {
      if (i > 0) NotThisOne(s);
      EXPECT_EQ(Offered(s), c.offered[i]) << s.ScreenText();
    }
    TakeIt(s);
  }

  // F1 in the criteria screen: topic 7; Esc leaves it.
  s.SendText("f");
  ASSERT_TRUE(s.WaitForText("Enter in search criteria")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"F1"});
  ExpectHelpBox(s, 7, 4, 3);
  CloseHelp(s);
  s.SendKeys({"Escape"});
  AtMenu(s);
  Leave(s);
}

TEST_F(HomebookFindTransferE2E, TransferMenuAndTheFilesItWrites) {
  TmuxSession s = Home();
  Fill(s);
  // The pick list's window from column 37 of row 17.
  s.SendText("t");
  ASSERT_TRUE(s.WaitForText("Create label file")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  EXPECT_EQ(s.RowCp437(17)[36], '\xDA') << s.ScreenText();
  EXPECT_EQ(s.RowCp437(18).substr(36, 22),
            "\xB3"
            "Create label file   \xB3");
  EXPECT_EQ(s.RowCp437(21).substr(37, 20), "Define Import/Export");
  s.SendKeys({"F1"});
  ExpectHelpBox(s, 2, 4, 3);
  CloseHelp(s);
  // Right leads to Add (item 1), which opens no pick list: Enter runs it.
  s.SendKeys({"Right"});
  ASSERT_TRUE(s.WaitForTextGone("Create label file")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("F2-Accept")) << s.ScreenText();
  EXPECT_EQ(s.Row(25).find("Enter in search criteria"), std::string::npos) << s.ScreenText();
  s.SendKeys({"Escape"});
  AtMenu(s);
  // Left leads to Find (item 6).
  s.SendText("t");
  ASSERT_TRUE(s.WaitForText("Create label file")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"Left"});
  ASSERT_TRUE(s.WaitForTextGone("Create label file")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Enter in search criteria")) << s.ScreenText();
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"Escape"});
  AtMenu(s);

  // Every record; a selection by title asked record by record, where Esc
  // leaves Bob out and the scan goes on to Bert; all 13 fields exported.
  WriteFile(s, "c", "LAB", {}, "n");
  WriteFile(s, "c", "SEL", {"", "", "dr"}, "y", {"Escape", "y"});
  WriteFile(s, "e", "ALL", {}, "n");

  // An import of UTF-8 text with LF line ends, in the 13 fields' order.
  std::ofstream(root_ / "HOME" / "IN.CSV", std::ios::binary)
      << "\"Zo\xC3\xAB\",\"M\xC3\xBCller\",\"\",\"5 Elm Row\",\"\",\"\",\"\",\"\",\"0300 1\"\n"
         "\"Ida\",\"Quill\"\n";
  s.SendText("t");
  ASSERT_TRUE(s.WaitForText("Import ASCII file")) << s.ScreenText();
  s.SendText("i");
  ASSERT_TRUE(s.WaitForText("Import File Name:")) << s.ScreenText();
  s.SendText("C:\\HOME\\IN.CSV");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("2 records imported from C:\\HOME\\IN.CSV - Press any key"))
      << s.ScreenText();
  EXPECT_EQ(CountOnScreen(s), "     6 records");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitStable()) << s.ScreenText();
  s.SendKeys({"Escape"});
  AtMenu(s);
  Leave(s);

  const auto bySurname = ReadInKeyOrder(DosName(root_ / "HOME" / "PNAMES30"), 409, 2);
  ASSERT_EQ(bySurname.size(), 6u);
  EXPECT_EQ(bySurname[1].key, "M\x81LLER");  // code page 437, upper-cased as ASCII only
  const HomeRecord zoe = AsHomeRecord(bySurname[1].bytes);
  EXPECT_EQ(zoe.First.str(), "Zo\x89");
  EXPECT_EQ(zoe.Address1.str(), "5 Elm Row");
  EXPECT_EQ(zoe.HomeNo.str(), "0300 1");

  EXPECT_EQ(FileBytes(root_ / "HOME" / "LAB.ACD"),
            "\"Dr Bob Sands \",\"2 Mill Lane\",\"Upton\",\"\",\"Kent\",\"CT1 2AB\"\r\n"
            "\"Dr Bert Smythe \",\"\",\"\",\"\",\"\",\"\"\r\n"
            "\"Anna \",\"1 High Street\",\"\",\"\",\"\",\"\"\r\n"
            "\"Mr Carl Sage \",\"\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_EQ(FileBytes(root_ / "HOME" / "SEL.ACD"),
            "\"Dr Bert Smythe \",\"\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_EQ(FileBytes(root_ / "HOME" / "ALL.ACD"),
            "\"Bob\",\"Sands\",\"Dr\",\"2 Mill Lane\",\"Upton\",\"\",\"Kent\",\"CT1 2AB\",\"0111\","
            "\"\",\"\",\"\",\"\"\r\n"
            "\"Bert\",\"Smythe\",\"Dr\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
            "\"Anna\",\"\",\"\",\"1 High Street\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
            "\"Carl\",\"Sage\",\"Mr\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

}  // namespace
}  // namespace homebook
