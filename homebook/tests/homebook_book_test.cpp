// HOMEBOOK's description against the private book's tables: the record
// layout, the entry screen, the files, the screens' positions, and the keys
// and the empty-record rule the library builds from it.
#include "homebook/homebook_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/record.h"

namespace homebook {
namespace {

using book::Command;
using book::ConfigField;

TEST(HomebookDescription, RecordAndEntryScreenAsTheTableGivesThem) {
  const struct {
    int offset, bytes;
    const char* label;
    int capacity, column, row, length;
    bool upperCase;
  } table[] = {
      {8, 26, "First:", 25, 15, 1, 25, false},       // First
      {34, 26, "Surname:", 25, 15, 2, 25, false},    // Surname
      {60, 5, "Title:", 4, 51, 2, 4, false},         // Title
      {65, 41, "Address:", 40, 15, 4, 40, false},    // Address1
      {106, 41, "", 40, 15, 5, 40, false},           // Address2
      {147, 41, "", 40, 15, 6, 40, false},           // Address3
      {188, 17, "", 16, 15, 7, 16, false},           // Address4
      {205, 9, "Post code:", 8, 47, 7, 8, true},     // PostCode
      {214, 36, "Home No:", 35, 15, 9, 35, false},   // HomeNo
      {250, 36, "Work No:", 35, 15, 10, 35, false},  // WorkNo
      {286, 41, "Notes:", 40, 15, 12, 40, false},    // Notes1
      {327, 41, "", 40, 15, 13, 40, false},          // Notes2
      {368, 41, "", 40, 15, 14, 40, false},          // Notes3
  };
  const book::BookDescription& d = HomeBook();
  ASSERT_EQ(d.FieldCount(), 13);
  EXPECT_EQ(d.recordLength, 409);
  int end = 8;  // the fields follow Reserved and LinkSlot without a gap
  for (int n = 1; n <= 13; ++n) {
    SCOPED_TRACE("field " + std::to_string(n));
    const auto& want = table[n - 1];
    const book::FieldSpec& f = d.Field(n);
    EXPECT_EQ(f.offset, want.offset);
    EXPECT_EQ(f.offset, end);
    EXPECT_EQ(f.capacity + 1, want.bytes);
    EXPECT_EQ(f.capacity, want.capacity);
    EXPECT_EQ(f.label, want.label);
    EXPECT_EQ(f.column, want.column);
    EXPECT_EQ(f.row, want.row);
    EXPECT_EQ(f.length, want.length);
    EXPECT_EQ(f.upperCase, want.upperCase);
    // The band (one column either side) stays inside the 60-column window.
    EXPECT_LE(f.column + f.length, d.entryWindow.x2 - d.entryWindow.x1 + 1);
    end = f.offset + f.capacity + 1;
  }
  EXPECT_EQ(end, 409);

  EXPECT_EQ(d.entryWindow.x1, 11);
  EXPECT_EQ(d.entryWindow.y1, 6);
  EXPECT_EQ(d.entryWindow.x2, 70);
  EXPECT_EQ(d.entryWindow.y2, 19);
  EXPECT_EQ(d.outerWindow.x1, 10);
  EXPECT_EQ(d.outerWindow.y1, 5);
  EXPECT_EQ(d.outerWindow.x2, 71);
  EXPECT_EQ(d.outerWindow.y2, 20);
}

TEST(HomebookDescription, FilesMenuScreensPhoneMappingAndBehaviours) {
  const book::BookDescription& d = HomeBook();
  EXPECT_EQ(d.programName, "Homebook");
  EXPECT_EQ(d.namesFile, "PNAMES30");
  EXPECT_EQ(d.configFile, "PACFG30.DAT");
  EXPECT_EQ(d.linkFile, "PLINKREC.DAT");
  EXPECT_EQ(d.fieldUseFile, "PFldUse.DAT");
  EXPECT_EQ(d.defaultBookName, "Private Address Book");
  EXPECT_EQ(d.key1Length, 25);
  EXPECT_EQ(d.key2Length, 40);
  EXPECT_EQ(d.key1Field, 1);  // the delete's neighbour by first name

  // Main screen.
  EXPECT_EQ(d.bookNameCentre, 39);
  EXPECT_EQ(d.countColumn, 10);
  EXPECT_EQ(d.countRow, 3);

  // Seven items; only Transfer opens a pick list.
  const std::vector<std::pair<std::string, Command>> menu = {
      {"Add", Command::kAdd},          {"Update", Command::kUpdate}, {"Delete", Command::kDelete},
      {"Next", Command::kNext},        {"Prev", Command::kPrev},     {"Find", Command::kFind},
      {"Transfer", Command::kTransfer}};
  ASSERT_EQ(d.menu.size(), menu.size());
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(d.menu[i].text, menu[i].first);
    EXPECT_EQ(d.menu[i].command, menu[i].second);
    EXPECT_EQ(d.menu[i].opensPickList, menu[i].second == Command::kTransfer);
  }

  // Find: Surname on key 2, else First on key 1, each key holding the
  // field whole.
  ASSERT_EQ(d.findKeys.size(), 2u);
  EXPECT_EQ(d.findKeys[0].field, 2);
  EXPECT_EQ(d.findKeys[0].keyNo, 2);
  EXPECT_GE(d.findKeys[0].keyChars, d.Field(2).capacity);
  EXPECT_EQ(d.findKeys[1].field, 1);
  EXPECT_EQ(d.findKeys[1].keyNo, 1);
  EXPECT_GE(d.findKeys[1].keyChars, d.Field(1).capacity);

  // Help topics: the entry modes and the questions.
  EXPECT_EQ(d.help.editEntry, 1);
  EXPECT_EQ(d.help.fieldUseEntry, 6);
  EXPECT_EQ(d.help.findEntry, 7);
  EXPECT_EQ(d.help.selectEntry, 8);
  for (int topic :
       {d.help.menuBar, d.help.saveQuestion, d.help.overwriteQuestion, d.help.deleteQuestion,
        d.help.findQuestion, d.help.promptIndividual, d.help.transferCountKey})
    EXPECT_EQ(topic, 1);
  EXPECT_EQ(d.help.transferMenu, 2);
  EXPECT_EQ(d.help.transferFileName, 3);
  EXPECT_EQ(d.help.includeQuestion, 4);
  EXPECT_EQ(d.help.importFileName, 5);
  EXPECT_EQ(d.help.dataDirQuestion, 11);

  // Transfer: the pick list's corner, the label line's name and its five
  // address fields, the default field use 1..13 in record order.
  EXPECT_EQ(d.transferColumn, 37);
  EXPECT_EQ(d.transferRow, 17);
  EXPECT_EQ(d.titleField, 3);
  EXPECT_EQ(d.firstField, 1);
  EXPECT_EQ(d.surnameField, 2);
  EXPECT_EQ(std::vector<int>(d.labelFields.begin(), d.labelFields.end()),
            (std::vector<int>{4, 5, 6, 7, 8}));
  ASSERT_EQ(d.defaultFieldUse.size(), 13u);
  for (int n = 1; n <= 13; ++n) {
    EXPECT_EQ(d.defaultFieldUse[n - 1].field, n);
    EXPECT_EQ(d.defaultFieldUse[n - 1].column, std::to_string(n));
  }

  // The configuration screen's window, hint row and two fields (the
  // library stores them in PACFG30.DAT, 102 bytes, as there is no editor).
  EXPECT_EQ(d.configWindow.x1, 4);
  EXPECT_EQ(d.configWindow.y1, 9);
  EXPECT_EQ(d.configWindow.x2, 77);
  EXPECT_EQ(d.configWindow.y2, 16);
  EXPECT_EQ(d.configHintRow, 10);
  const struct {
    ConfigField::Which which;
    const char* label;
    const char* hint;
    int row, length;
    bool upperCase;
    int helpTopic;
  } config[] = {
      {ConfigField::kBookName, "Name", "Address book name", 12, 35, false, 9},
      {ConfigField::kPhonePath, "Phone Path", "DOS Path where Phone book data will be sent", 14, 50,
       true, 10},
  };
  ASSERT_EQ(d.configFields.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(config[i].label);
    const ConfigField& f = d.configFields[i];
    EXPECT_EQ(f.which, config[i].which);
    EXPECT_EQ(f.label, config[i].label);
    EXPECT_EQ(f.hint, config[i].hint);
    EXPECT_EQ(f.row, config[i].row);
    EXPECT_EQ(f.length, config[i].length);
    EXPECT_EQ(f.upperCase, config[i].upperCase);
    EXPECT_EQ(f.helpTopic, config[i].helpTopic);
  }

  // Phone book: name = Surname, company = First, phone = HomeNo, no fax.
  EXPECT_EQ(d.phoneNameField, 2);
  EXPECT_EQ(d.phoneCompanyField, 1);
  EXPECT_EQ(d.phoneNoField, 9);
  EXPECT_EQ(d.phoneFaxField, 0);
  EXPECT_EQ(d.phoneLetter, 'P');

  // The rebuild names no record on row 2 and reports its progress on row 1.
  book::Record r = book::ClearedRecord();
  book::SetFieldText(d, r, 1, "Anna");
  book::SetFieldText(d, r, 2, "Smith");
  ASSERT_TRUE(d.rebuildReportName);
  EXPECT_EQ(d.rebuildReportName(r), "");
  EXPECT_TRUE(d.rebuildProgressReport);

  EXPECT_TRUE(d.flushEveryFifthCount);
  EXPECT_TRUE(d.phoneAddAfterUnlock);
  EXPECT_TRUE(d.criteriaHintOnce);
  EXPECT_TRUE(d.prevShowsReadError);
  EXPECT_FALSE(d.includeEscEndsScan);

  // No codes, no notes files.
  EXPECT_FALSE(d.hooks.load || d.hooks.save || d.hooks.drawFrameExtras || d.hooks.beforeField ||
               d.hooks.checkField || d.hooks.fieldF3 || d.hooks.notes || d.hooks.codes ||
               d.hooks.deleteNotes);
}

book::Record RecordOf(const std::vector<std::pair<int, std::string>>& fields) {
  book::Record r = book::ClearedRecord();
  for (const auto& [field, text] : fields) book::SetFieldText(HomeBook(), r, field, text);
  return r;
}

TEST(HomebookKeys, FirstNameAndSurnameWholeAndUpperCased) {
  const std::string longSurname = "Smithers-Jones-Fotheringa";  // 25 characters
  const struct {
    std::vector<std::pair<int, std::string>> fields;
    std::string key1, key2;
  } cases[] = {
      {{{1, "Anna"}, {2, "Smith"}}, "ANNA", "SMITH"},
      // Anna and anna share key 1, so Next shows them one after the other.
      {{{1, "anna"}, {2, "Jones"}}, "ANNA", "JONES"},
      // Beyond 10 characters nothing is cut (unlike the company book's key).
      {{{1, "Alexandra-Katharina Maria"}, {2, longSurname}},
       "ALEXANDRA-KATHARINA MARIA",
       "SMITHERS-JONES-FOTHERINGA"},
      // Only a to z change; code page 437 letters stay as they are.
      {{{1, "\x81la"}, {2, "m\x81ller"}}, "\x81LA", "M\x81LLER"},
      // Other fields do not reach the keys.
      {{{3, "Dr"}, {9, "0123"}}, "", ""},
  };
  const book::BookDescription& d = HomeBook();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key1 + "/" + c.key2);
    const book::Record r = RecordOf(c.fields);
    const std::string key1 = book::RecordKey(d, r, 1);
    const std::string key2 = book::RecordKey(d, r, 2);
    EXPECT_EQ(key1, c.key1);
    EXPECT_EQ(key2, c.key2);
    EXPECT_LE(key1.size(), static_cast<std::size_t>(d.key1Length));
    EXPECT_LE(key2.size(), static_cast<std::size_t>(d.key2Length));
  }
}

TEST(HomebookEmptyRecord, OnlyFirstSurnameTitleAndAddress1Count) {
  const struct {
    std::vector<std::pair<int, std::string>> fields;
    bool empty;
  } cases[] = {
      {{}, true},
      {{{1, "Anna"}}, false},
      {{{2, "Smith"}}, false},
      {{{3, "Dr"}}, false},
      {{{4, "1 High Street"}}, false},
      {{{1, " "}}, false},        // a blank is a character of the allowed set
      {{{2, "\xE1"}}, false},     // D4h-FFh are allowed
      {{{2, "\xC4\xBB"}}, true},  // BBh-D3h are not
      // The fields the rule leaves out.
      {{{5, "Flat 2"}, {6, "Town"}, {7, "County"}, {8, "AB1 2CD"}}, true},
      {{{9, "0123 456"}, {10, "0789"}}, true},
      {{{11, "Met at the fair"}, {12, "x"}, {13, "y"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.empty() ? "none" : c.fields.front().second);
    EXPECT_EQ(book::IsEmptyRecord(HomeBook(), RecordOf(c.fields)), c.empty);
  }
}

}  // namespace
}  // namespace homebook
