/*
 * Builds the one description from which the address-book library runs the private book.
 * MakeDescription gathers the constant tables, file names, screen positions, help topics and
 * behaviour switches, and HomeBook hands out the single result. BuildKey is stored in that
 * description yet calls HomeBook itself, so it must not run while the description is still being
 * built. Field numbers start at 1 and follow the order of kFields.
 */
#include "homebook/homebook_book.h"

#include <array>

#include "addressbook/config.h"
#include "common/text_utils.h"
#include "homebook/home_record.h"
#include "homebook/homebook_help.h"

namespace homebook {

namespace {

using book::Command;
using book::ConfigField;
using book::FieldSpec;

// Yields a field's offset and its capacity, one byte less than its storage: First takes 26 bytes
// at offset 8, which gives 8 and 25.
#define FIELD(member)                                       \
  static_cast<std::uint16_t>(offsetof(HomeRecord, member)), \
      static_cast<std::uint8_t>(sizeof(HomeRecord::member) - 1)

// After offset and capacity come column, row, length, upper-case flag and label. Rows with an
// empty label continue the block above. PostCode shares row 7 with Address4, whose 16 characters
// from column 15 end at column 30.
constexpr std::array<FieldSpec, kFieldCount> kFields{{
    {FIELD(First), 15, 1, 25, false, "First:"},
    {FIELD(Surname), 15, 2, 25, false, "Surname:"},
    {FIELD(Title), 51, 2, 4, false, "Title:"},
    {FIELD(Address1), 15, 4, 40, false, "Address:"},
    {FIELD(Address2), 15, 5, 40, false, ""},
    {FIELD(Address3), 15, 6, 40, false, ""},
    {FIELD(Address4), 15, 7, 16, false, ""},
    {FIELD(PostCode), 47, 7, 8, true, "Post code:"},
    {FIELD(HomeNo), 15, 9, 35, false, "Home No:"},
    {FIELD(WorkNo), 15, 10, 35, false, "Work No:"},
    {FIELD(Notes1), 15, 12, 40, false, "Notes:"},
    {FIELD(Notes2), 15, 13, 40, false, ""},
    {FIELD(Notes3), 15, 14, 40, false, ""},
}};
#undef FIELD

// A record with none of these filled counts as empty, even if it holds a home number or notes.
constexpr std::array<int, 4> kEmptyTest{kFirst, kSurname, kTitle, kAddress1};
// Surname criteria choose key 2 before First criteria choose key 1; both
// keys hold their field whole.
constexpr std::array<book::FindKey, 2> kFindKeys{{{kSurname, 2, 40}, {kFirst, 1, 25}}};
constexpr std::array<book::MenuEntry, 7> kMenu{{
    {"Add", false, Command::kAdd},
    {"Update", false, Command::kUpdate},
    {"Delete", false, Command::kDelete},
    {"Next", false, Command::kNext},
    {"Prev", false, Command::kPrev},
    {"Find", false, Command::kFind},
    {"Transfer", true, Command::kTransfer},
}};
constexpr std::array<int, 5> kLabelFields{kAddress1, kAddress2, kAddress3, kAddress4, kPostCode};
constexpr std::array<book::DefaultColumn, kFieldCount> kDefaultFieldUse{{
    {kFirst, "1"},
    {kSurname, "2"},
    {kTitle, "3"},
    {kAddress1, "4"},
    {kAddress2, "5"},
    {kAddress3, "6"},
    {kAddress4, "7"},
    {kPostCode, "8"},
    {kHomeNo, "9"},
    {kWorkNo, "10"},
    {kNotes1, "11"},
    {kNotes2, "12"},
    {kNotes3, "13"},
}};
// Rows 12 and 14 are screen rows and must stay inside configWindow, rows 9 to 16, clear of the
// hint on row 10.
constexpr std::array<ConfigField, 2> kConfigFields{{
    {ConfigField::kBookName, "Name", book::kBookNameHint, 12, 35, false, kBookNameTopic},
    {ConfigField::kPhonePath, "Phone Path", book::kPhonePathHint, 14, 50, true, kPhonePathTopic},
}};

// Anna and anna both give ANNA and so sort together. Any key number other than 1 yields the
// surname.
std::string BuildKey(const book::Record& r, int keyNo) {
  return common::UpperStr(book::FieldText(HomeBook(), r, keyNo == 1 ? kFirst : kSurname));
}

book::BookDescription MakeDescription() {
  book::BookDescription d{};
  d.programName = "Homebook";
  d.namesFile = "PNAMES30";
  d.configFile = "PACFG30.DAT";
  d.linkFile = "PLINKREC.DAT";
  d.fieldUseFile = "PFldUse.DAT";
  d.defaultBookName = "Private Address Book";
  d.recordLength = sizeof(HomeRecord);
  d.fields = kFields;
  d.key1Length = 25;
  d.key2Length = 40;
  d.buildKey = BuildKey;
  d.emptyTestFields = kEmptyTest;
  d.key1Field = kFirst;
  d.findKeys = kFindKeys;
  // Columns 11 to 70 make 60 and rows 6 to 19 make 14, just enough for Notes3 on row 14; the outer
  // window adds one cell on each side.
  d.entryWindow = {11, 6, 70, 19};
  d.outerWindow = {10, 5, 71, 20};
  d.bookNameCentre = 39;
  d.countColumn = 10;
  d.countRow = 3;
  d.menu = kMenu;
  d.helpText = GetHomebookHelpText;
  d.help = {.menuBar = kEditTopic,
            .editEntry = kEditTopic,
            .selectEntry = kSelectTopic,
            .fieldUseEntry = kFieldUseTopic,
            .findEntry = kFindTopic,
            .saveQuestion = kEditTopic,
            .overwriteQuestion = kEditTopic,
            .deleteQuestion = kEditTopic,
            .findQuestion = kEditTopic,
            .transferMenu = kTransferMenuTopic,
            .transferCountKey = kEditTopic,
            .transferFileName = kExportFileTopic,
            .importFileName = kImportFileTopic,
            .promptIndividual = kEditTopic,
            .includeQuestion = kIncludeTopic,
            .dataDirQuestion = kDataDirTopic};
  d.transferColumn = 37;
  d.transferRow = 17;
  d.titleField = kTitle;
  d.firstField = kFirst;
  d.surnameField = kSurname;
  d.labelFields = kLabelFields;
  d.defaultFieldUse = kDefaultFieldUse;
  d.configWindow = {4, 9, 77, 16};
  d.configHintRow = 10;
  d.configFields = kConfigFields;
  // The surname goes in as the name and the first name as the company, since the record has no
  // company field.
  d.phoneNameField = kSurname;
  d.phoneCompanyField = kFirst;
  d.phoneNoField = kHomeNo;
  d.phoneFaxField = 0;  // a private record has no fax number
  d.phoneLetter = 'P';
  d.rebuildReportName = [](const book::Record&) { return std::string(); };
  d.rebuildProgressReport = true;
  d.flushEveryFifthCount = true;
  d.phoneAddAfterUnlock = true;
  d.criteriaHintOnce = true;
  d.prevShowsReadError = true;
  // Esc at the include question leaves out that record only, and the scan goes on to the next.
  d.includeEscEndsScan = false;
  return d;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const book::BookDescription& HomeBook() {
  static const book::BookDescription description = MakeDescription();
  return description;
}

}  // namespace homebook
