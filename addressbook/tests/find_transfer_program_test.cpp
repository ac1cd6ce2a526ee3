// Find and Transfer as FIRMBOOK's user meets them: through the menu bar on
// the memory console, with the book's files read back afterwards.
#include <gtest/gtest.h>

#include "addressbook/field_use.h"
#include "addressbook/tests/book_fixture.h"

namespace firmbook::testing {
namespace {

using common::kKeyEnter;
using common::kKeyEsc;
using common::kKeyF2;

class FindTransferTest : public ProgramTest {
 protected:
  void AddThree() {
    AddAll({{"Anna", "Smith", "Acme Ltd", ""},
            {"Bob", "Smithers", "Acme Ltd", ""},
            {"Zoe", "Smith", "Brick Co", ""}});
  }
  // Find with text typed in field n, then the answers.
  void FindBy(int n, std::string_view text, std::string_view answers) {
    Type("F");
    Field(n, text);
    Press(kKeyF2);
    for (char a : answers) Type(std::string(1, a));
  }
  // Label or export file: the name, criteria in First, the prompt answer.
  void WriteFile(char command, std::string_view name, std::string_view first, char prompt) {
    Type("T");
    Type(std::string(1, command));
    Type(name);
    Press(kKeyEnter);
    Type(first);
    Press(kKeyF2);
    Type(std::string(1, prompt));
  }
  // The key after a count message, typed once the scan is over: a key that
  // waits during the scan is read by it.
  void CountKey() {
    keys.Idle(2000);
    keys.Press(kKeyEnter);
  }
};

TEST_F(FindTransferTest, FindTellsWhatItFoundAndEscLeavesNoRecord) {
  AddThree();
  FindBy(kSurname, "smi", "NNN");  // every offer declined
  FindBy(kSurname, "jones", "");
  Type("F");
  Press(kKeyEsc);
  Type("U");
  Press(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(keys.messages, (std::vector<std::string>{" No more matching records",
                                                     " Record not found", " No record displayed"}));
}

TEST_F(FindTransferTest, NextAfterFindGoesOnFromTheRecordFoundByCompany) {
  AddThree();
  FindBy(kSurname, "smithers", "Y");
  Type("N");
  keys.Idle(20);
  keys.Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Shown(kFirst), "Zoe");
  EXPECT_EQ(Shown(kCompany), "Brick Co");
}

TEST_F(FindTransferTest, LabelAndExportFilesHoldTheChosenRecords) {
  AddThree();
  WriteFile('C', "labels", "", 'N');
  CountKey();
  WriteFile('E', "out", "b", 'N');
  CountKey();
  WriteFile('E', "none", "x", 'N');
  CountKey();
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(DataDir() / "LABELS.ACD"),
            "\"Anna Smith \",\"\",\"Acme Ltd\",\"\",\"\",\"\",\"\",\"\"\r\n"
            "\"Bob Smithers \",\"\",\"Acme Ltd\",\"\",\"\",\"\",\"\",\"\"\r\n"
            "\"Zoe Smith \",\"\",\"Brick Co\",\"\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_EQ(FileBytes(DataDir() / "OUT.ACD"),
            "\"\",\"Bob\",\"Smithers\",\"Acme Ltd\",\"\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "NONE.ACD"));
  EXPECT_EQ(keys.messages, std::vector<std::string>{" No matching records found"});
}

TEST_F(FindTransferTest, ImportStoresEveryLineAndCountsThem) {
  std::string csv;
  for (int i = 0; i < 30; ++i)
    csv += "\"Mr\",\"First" + std::to_string(i) + "\",\"Surname\",\"Co\"\n";
  std::ofstream(scratch.path() / "in.csv", std::ios::binary) << csv << "\"\",\"Last\"";
  std::filesystem::create_directory(scratch.path() / "adir");
  Type("T");
  Type("I");
  Press(kKeyEnter);  // no name: not found either
  Type(platform::DosNameOf((scratch.path() / "adir").string()));
  Press(kKeyEnter);  // a directory: asked again
  Press(common::kKeyCtrlY);
  keys.Press(common::kKeyHome);
  Press(common::kKeyCtrlY);
  Type(platform::DosNameOf((scratch.path() / "in.csv").string()));
  Press(kKeyEnter);
  CountKey();
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(keys.messages, (std::vector<std::string>{" File not found", " File not found"}));
  const auto records = Addresses();
  ASSERT_EQ(records.size(), 31u);
  EXPECT_EQ(F(records[0], kFirst), "First0");
  EXPECT_EQ(F(records[30], kFirst), "Last");
}

TEST_F(FindTransferTest, TheFieldUseDefinitionIsEditedAndSaved) {
  Type("T");
  Type("D");
  Press(common::kKeyCtrlY);
  Type("7");
  Press(kKeyF2);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  const std::string bytes = FileBytes(DataDir() / "CFldUse.dat");
  ASSERT_EQ(bytes.size(), 524u);
  book::FieldUse use{};
  std::copy(bytes.begin(), bytes.end(), use.begin());
  EXPECT_EQ(book::ColumnOf(FirmBook(), use, kFirst), 7);
  EXPECT_EQ(book::ColumnOf(FirmBook(), use, kSurname), 3);
}

TEST_F(FindTransferTest, RightFromTheTransferListHighlightsAdd) {
  Type("T");
  Press(common::kKeyRight);
  Press(kKeyEnter);  // Add opens
  Type("Ida");
  Press(kKeyF2);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(Addresses().size(), 1u);
}

}  // namespace
}  // namespace firmbook::testing
