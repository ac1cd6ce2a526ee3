// FIRMBOOK's main loop and the commands that work on the entry screen: the
// guards, Add, Next and Prev in company order, Update and Delete.
#include <gtest/gtest.h>

#include "addressbook/saving.h"
#include "addressbook/tests/book_fixture.h"

namespace firmbook::testing {
namespace {

using common::kKeyEsc;

class MainLoopTest : public ProgramTest {};

TEST_F(MainLoopTest, EmptyBookRefusesEveryRecordCommand) {
  for (char hot : std::string("UDNPFo")) {
    Type(std::string(1, hot));
    keys.Idle(20);
  }
  Press(common::kKeyDel);
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(keys.messages.size(), 7u);
  for (const std::string& m : keys.messages) EXPECT_EQ(m, " Database empty");
  EXPECT_EQ(Row(25).substr(0, 23), book::kClosingFiles);
}

TEST_F(MainLoopTest, AddedRecordsAreCountedAndNotShown) {
  AddAll({{"Anna", "Smith", "Acme Ltd", ""},
          {"Bob", "Jones", "Zeta plc", ""},
          {"Carl", "Brown", "beta co", ""}});
  // After Add no record is shown.
  Type("U");
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(keys.messages, std::vector<std::string>{" No record displayed"});
  ASSERT_EQ(Addresses().size(), 3u);
  EXPECT_EQ(Text(5, 2, 14), "     3 records");
}

TEST_F(MainLoopTest, NextAndPrevFollowKeyOne) {
  AddAll({{"Anna", "Smith", "Acme Ltd", ""},
          {"Bob", "Jones", "Zeta plc", ""},
          {"Carl", "Brown", "beta co", ""}});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);

  // One run per walk, each ending on the record to look at.
  const std::vector<std::pair<std::string, std::string>> walks = {
      {"N", "Acme Ltd"}, {"NN", "beta co"}, {"NNN", "Zeta plc"}, {"NNNN", "Acme Ltd"},
      {"P", "Zeta plc"}, {"PP", "beta co"}, {"NP", "Zeta plc"},  {"NNP", "Acme Ltd"}};
  for (const auto& [walk, company] : walks) {
    Restart();
    for (char c : walk) Type(std::string(1, c));
    keys.Idle(20);
    // The screen at the Esc that ends the run shows the last record moved to.
    keys.Press(kKeyEsc);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Shown(kCompany), company) << walk;
  }
}

TEST_F(MainLoopTest, UpdateStoresALetterCaseCorrectionAndItsKeys) {
  AddAll({{"Anna", "smith", "acme ltd", ""}});
  Type("N");
  Type("U");
  Press(common::kKeyEnter);
  Press(common::kKeyCtrlY);
  Type("Smith");
  Press(common::kKeyF2);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  const auto records = Addresses();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(F(records[0], kSurname), "Smith");
  EXPECT_EQ(F(records[0], kCompany), "acme ltd");

  // The keys were replaced: Next still finds the one record.
  Restart();
  Type("N");
  keys.Idle(20);
  keys.Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Shown(kSurname), "Smith");
}

TEST_F(MainLoopTest, UpdateAnsweredNPutsTheOldVersionBack) {
  AddAll({{"Anna", "Smith", "Acme", ""}});
  Type("N");
  Type("U");
  Press(common::kKeyEnter);
  Type("x");
  Press(kKeyEsc);
  Type("N");
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(F(Addresses()[0], kSurname), "Smith");
  EXPECT_EQ(Shown(kSurname), "Smith");
}

TEST_F(MainLoopTest, DeleteShowsTheNeighbourAndThenTheEmptyBook) {
  AddAll({{"Anna", "Smith", "Acme", ""}, {"Bob", "Jones", "Beta", ""}, {"Cy", "Ng", "Cobalt", ""}});
  Type("N");
  Type("N");  // Beta
  Press(common::kKeyDel);
  Type("Y");
  keys.Idle(20);
  keys.Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Shown(kCompany), "Cobalt") << "the next in company order";
  ASSERT_EQ(Addresses().size(), 2u);

  Restart();
  Type("P");  // Cobalt, the last
  Press(common::kKeyDel);
  Type("Y");
  keys.Idle(20);
  keys.Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Shown(kCompany), "Acme") << "after the last comes the first";

  Restart();
  Type("N");
  Press(common::kKeyDel);
  Type("Y");
  keys.Idle(20);
  keys.Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Addresses().empty());
  EXPECT_EQ(Shown(kCompany), "");
}

TEST_F(MainLoopTest, EntryLoopKeys) {
  // Down on the last field wraps without accepting; Up on the first goes to
  // the last; Enter on the last accepts; F2 on an empty record refuses.
  Press(common::kKeyIns);
  Press(common::kKeyF2);    // empty: "No Entry made"
  Press(common::kKeyUp);    // to CodeI
  Press(common::kKeyDown);  // back to First, nothing accepted
  Type("Zed");
  for (int i = 1; i < kCodeI; ++i) Press(common::kKeyEnter);
  Press(common::kKeyEnter);  // on CodeI: accepts
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(keys.messages, std::vector<std::string>{" " + std::string(book::kNoEntryMade)});
  const auto records = Addresses();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(F(records[0], kFirst), "Zed");
}

TEST_F(MainLoopTest, EscWithAnUnsavedRecordAsksAndStores) {
  Press(common::kKeyIns);
  Type("Una");
  Press(kKeyEsc);
  Type("Y");
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(Addresses().size(), 1u);
}

// The data file read as bytes: slot 0 holds the header, record n slot n.
TEST_F(MainLoopTest, StoredRecordBytesAndBothKeys) {
  AddAll({{"Anna", "Smithers-Jones", "Acme Ltd", "0123"}});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  const std::string data = FileBytes(DataDir() / "CNAMES30.DAT");
  ASSERT_EQ(data.size(), 2u * 524);
  const std::string r = data.substr(524);
  EXPECT_EQ(r.substr(0, 4), std::string(4, '\0')) << "live";
  EXPECT_EQ(r.substr(8, 5),
            "\x04"
            "Anna");
  EXPECT_EQ(r.substr(29, 15),
            "\x0E"
            "Smithers-Jones");
  EXPECT_EQ(r.substr(76, 9),
            "\x08"
            "Acme Ltd");
  EXPECT_EQ(r.substr(266, 5),
            "\x04"
            "0123");
  EXPECT_EQ(r.substr(461, 63), std::string(63, '\0')) << "no codes";

  isam::DbStartup();
  isam::DbInitPagePool(0);
  isam::FileSet* fs = nullptr;
  isam::DbOpenFileSet(fs, DosDataDir() + "CNAMES30");
  ASSERT_TRUE(isam::DbOk);
  for (const auto& [keyNo, key] :
       {std::pair{1, std::string("ACME LTD")}, {2, std::string("SMITHERS-JANNA")}}) {
    std::int32_t recNo = 0;
    isam::DbFindKey(fs, keyNo, recNo, key);
    EXPECT_TRUE(isam::DbOk) << key;
    EXPECT_EQ(recNo, 1);
  }
  isam::DbCloseFileSet(fs);
  isam::DbDonePagePool();
}

TEST_F(MainLoopTest, FullFieldsWithCodePage437TextAreStoredByteForByte) {
  // Every field but the codes typed to its length, letters above 127 included.
  std::vector<std::string> typed;
  Press(common::kKeyIns);
  for (int n = 1; n < kCodeA; ++n) {
    const book::FieldSpec& f = FirmBook().Field(n);
    std::string text;
    for (int i = 0; i < f.length; ++i) text += static_cast<char>(i % 2 ? 0x81 + n : 'a' + n);
    typed.push_back(text);
    Type(text);
    Press(common::kKeyEnter);
  }
  Press(common::kKeyF2);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  const auto records = Addresses();
  ASSERT_EQ(records.size(), 1u);
  for (int n = 1; n < kCodeA; ++n) {
    std::string expected = typed[n - 1];
    if (FirmBook().Field(n).upperCase) expected = common::UpperStr(expected);
    EXPECT_EQ(F(records[0], n), expected) << n;
  }
}

}  // namespace
}  // namespace firmbook::testing
