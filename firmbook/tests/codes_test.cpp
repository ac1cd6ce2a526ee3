// FIRMBOOK's codes: the check of a typed code, the two code files as the
// Codes menu leaves them, and the code fields while a record is edited.
#include "firmbook/codes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "addressbook/state.h"
#include "addressbook/tests/book_fixture.h"
#include "common/dates.h"

namespace firmbook::testing {
namespace {

using common::kKeyEnter;
using common::kKeyEsc;

class CodesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    book::ResetBookState(FirmBook());
    book::Book.DataDir = DosDataDir();
    Codes = {};
    CodeFieldNames = {};
  }

  static void SetCode(int k, int i, std::string_view code, std::string_view description = "") {
    Codes[k - 1][i - 1].Code = code;
    Codes[k - 1][i - 1].Description = description;
  }

  // Both files as another station (or a DOS installation) wrote them.
  void WriteFiles() const {
    std::ofstream(DataDir() / "CODETYPE.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(&Codes), sizeof Codes);
    std::ofstream(DataDir() / "CODEDEF.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(&CodeFieldNames), sizeof CodeFieldNames);
  }

  // Bytes of a length-prefixed text stored in a field of `capacity`.
  static std::string Stored(std::string_view text, std::size_t capacity) {
    std::string bytes(1 + capacity, '\0');
    bytes[0] = static_cast<char>(text.size());
    bytes.replace(1, text.size(), text);
    return bytes;
  }

  static std::string TextAt(const common::ScreenImage& s, int column, int row, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c)
      text += static_cast<char>(s[((row - 1) * 80 + c - 1) * 2]);
    return text;
  }
};

TEST_F(CodesTest, CheckCodeAcceptsDefinedCodesWildcardsAndDates) {
  // Field 1 has no codes; field 2 codes as the Codes menu stores them;
  // field 3 a wildcard in slot 5; fields 4 and 5 are date fields.
  SetCode(2, 1, "ABC   ");
  SetCode(2, 2, "XY    ");
  for (int i = 3; i <= 9; ++i) SetCode(2, i, "      ");
  SetCode(3, 1, "AB    ");
  SetCode(3, 5, std::string(kWildcardCode));
  SetCode(4, 1, "DATE  ");
  SetCode(5, 1, "DATED ");
  const std::string none(kNoCodesDefined), invalid(kInvalidCode);
  const std::string badDate(common::kInvalidDateEntered), wrongDate(common::kIncorrectDateEntry);
  const struct {
    int k;
    std::string text;
    bool valid;
    std::string message;
  } cases[] = {
      {1, "", true, ""},
      {1, "A", false, none},
      {2, "", true, ""},
      {2, "ABC", true, ""},
      {2, "abc", true, ""},
      {2, "XY", true, ""},
      {2, "AB", false, invalid},
      {2, "ABCD", false, invalid},
      {3, "ZZZZZZ", true, ""},
      {3, "q", true, ""},
      {4, "311299", true, ""},
      {4, "010100", true, ""},
      {4, "310299", false, badDate},
      {4, "", true, ""},
      {4, "3112", false, wrongDate},
      {5, "311299", true, ""},
      {5, "310299", false, badDate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " " + c.text);
    keys.messages.clear();
    EXPECT_EQ(CheckCode(c.k, c.text), c.valid);
    if (c.message.empty())
      EXPECT_TRUE(keys.messages.empty());
    else
      EXPECT_EQ(keys.messages, std::vector<std::string>{" " + c.message});
  }
  EXPECT_TRUE(IsDateField(4) && IsDateField(5) && !IsDateField(2));
  EXPECT_EQ(PutToday(), "211292");  // the memory console's Monday 21 December 1992
}

TEST_F(CodesTest, CodesMenuWritesBothFilesPaddingTheEditedField) {
  // Codes, field A: its name, then code 1 with its description; Esc back
  // out of the code list, the field names and the program.
  Type("C");
  Press(kKeyEnter);
  Type("Region");
  Press(kKeyEnter);
  Press(kKeyEnter);
  Type("n");
  Press(kKeyEnter);
  Type("North");
  Press(kKeyEnter);
  Press(kKeyEsc);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);

  std::string names = Stored("Region", 15) + std::string(144 - 16, '\0');
  EXPECT_EQ(FileBytes(DataDir() / "CODEDEF.DAT"), names);
  // Every code of field A is six characters now; the other fields are as
  // they never were edited.
  std::string table = Stored("N     ", 6) + Stored("North", 20);
  for (int i = 2; i <= 9; ++i) table += Stored("      ", 6) + Stored("", 20);
  table += std::string(2268 - 252, '\0');
  EXPECT_EQ(FileBytes(DataDir() / "CODETYPE.DAT"), table);
}

TEST_F(CodesTest, EscWhileNamingKeepsTheOldNameAndEscInTheCodeListTheNewOne) {
  CodeFieldNames[1] = "Size";
  WriteFiles();
  const std::string before = FileBytes(DataDir() / "CODEDEF.DAT");

  // B, type over the name, Esc: the old name stays and nothing is written.
  Type("C");
  Type("B");
  Type("Colour");
  Press(kKeyEsc);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(DataDir() / "CODEDEF.DAT"), before);
  EXPECT_EQ(CodeFieldNames[1].str(), "Size");

  // B, a new name ended with Enter, Esc in the code list: the new name.
  Restart();
  Type("C");
  Type("B");
  Type("Colour");
  Press(kKeyEnter);
  Press(kKeyEsc);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(DataDir() / "CODEDEF.DAT").substr(16, 16), Stored("Colour", 15));
}

TEST_F(CodesTest, SaveWritesOnlyAChangedTableAndLeavesNoTemporaryFile) {
  SetCode(1, 1, "DATE  ");
  WriteFiles();
  LoadCodes();
  // Another station saves its names while this one runs.
  CodeFieldNames[0] = "Other";
  const std::string other(reinterpret_cast<const char*>(&CodeFieldNames), sizeof CodeFieldNames);
  std::ofstream(DataDir() / "CODEDEF.DAT", std::ios::binary) << other;
  CodeFieldNames = {};
  SetCode(1, 2, "X     ");
  SaveCodes();
  EXPECT_EQ(FileBytes(DataDir() / "CODEDEF.DAT"), other);
  EXPECT_EQ(FileBytes(DataDir() / "CODETYPE.DAT"),
            std::string(reinterpret_cast<const char*>(&Codes), sizeof Codes));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(DataDir()))
    files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"CODEDEF.DAT", "CODETYPE.DAT"}));
}

TEST_F(CodesTest, ShortFileCountsAsMissingAndIsLogged) {
  common::ProgramName = "Firmbook";
  SetCode(3, 1, "ABC   ");
  CodeFieldNames[2] = "Kind";
  WriteFiles();
  std::filesystem::resize_file(DataDir() / "CODETYPE.DAT", 2267);
  Codes = {};
  CodeFieldNames = {};
  LoadCodes();
  EXPECT_TRUE(Codes[2][0].Code.empty());
  EXPECT_EQ(CodeFieldNames[2].str(), "Kind");
  const std::string log = FileBytes(scratch.path() / "QBXERROR.ERR");
  EXPECT_NE(log.find("Firmbook"), std::string::npos) << log;
  EXPECT_NE(log.find("CODETYPE.DAT"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(CodesTest, CodeFieldsWhileARecordIsEdited) {
  CodeFieldNames[0] = "Due";
  SetCode(1, 1, "DATE  ");
  CodeFieldNames[1] = "Size";
  SetCode(2, 1, "S     ", "Small");
  SetCode(2, 2, "M     ", "Medium");
  SetCode(2, 3, std::string(kWildcardCode), "any");
  WriteFiles();

  // Ins, Company, down to A: the 31st of February is refused and the
  // cursor stays, F3 puts today in; B: F3 lists the codes until a key; F2
  // stores.
  Press(common::kKeyIns);
  Field(kCompany, "Acme");
  for (int i = kCompany; i < kCodeA; ++i) Press(kKeyEnter);
  Type("310299");
  Press(kKeyEnter);
  Press(common::kKeyF3);
  Press(kKeyEnter);
  Type("m");
  Press(common::kKeyF3);
  Type(" ");
  Press(common::kKeyF2);
  Press(kKeyEsc);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);

  ASSERT_EQ(Addresses().size(), 1u);
  EXPECT_EQ(F(Addresses()[0], kCodeA), "211292");
  EXPECT_EQ(F(Addresses()[0], kCodeA + 1), "M");
  EXPECT_EQ(keys.messages,
            std::vector<std::string>{" " + std::string(common::kInvalidDateEntered)});

  // The header above the code column (screen row 9) and the hints.
  bool sawDate = false, sawSize = false, sawList = false;
  for (const common::ScreenImage& s : keys.screensAtKeys) {
    const std::string hint = common::TrimRight(TextAt(s, 2, 25, 78));
    if (hint == kDateFieldHint) {
      sawDate = true;
      EXPECT_EQ(TextAt(s, 61, 9, 15), "      Due      ");
    }
    if (hint == kPressF3Codes) {
      sawSize = true;
      EXPECT_EQ(TextAt(s, 61, 9, 15), "      Size     ");
    }
    if (TextAt(s, 24, 15, 15) == " Press any key ") {
      sawList = true;
      EXPECT_EQ(TextAt(s, 11, 5, 28),
                std::string(8, '\xC4') + " Size Codes " + std::string(8, '\xC4'));
      EXPECT_EQ(TextAt(s, 11, 6, 28), "S       Small               ");
      EXPECT_EQ(TextAt(s, 11, 7, 28), "M       Medium              ");
      EXPECT_EQ(TextAt(s, 11, 8, 28), std::string(28, ' '));  // slot 4; the wildcard is not listed
    }
  }
  EXPECT_TRUE(sawDate && sawSize && sawList);
}

}  // namespace
}  // namespace firmbook::testing
