/*
 * Describes FIRMBOOK to the shared address book code: record layout, screen places, menu, keys,
 * file names and hooks are gathered in one BookDescription. It is built on the first call of
 * FirmBook and handed out by reference from then on. The key and name builders fetch that same
 * description when they run, while the hooks lead from the shared entry screen and menu to the
 * code tables and notes.
 */
#include "firmbook/firmbook_book.h"

#include <array>

#include "addressbook/config.h"
#include "common/text_utils.h"
#include "firmbook/address_record.h"
#include "firmbook/codes.h"
#include "firmbook/firmbook_help.h"
#include "firmbook/notes_files.h"

namespace firmbook {

namespace {

using book::Command;
using book::ConfigField;
using book::FieldSpec;

// Expands to two initialisers, the member's offset and its text length, which is its size less the
// length byte of a Pascal string.
#define FIELD(member)                                          \
  static_cast<std::uint16_t>(offsetof(AddressRecord, member)), \
      static_cast<std::uint8_t>(sizeof(AddressRecord::member) - 1)
// Codes lie 7 bytes apart, a length byte and 6 characters: CODE(2) is the start of Codes plus 14.
#define CODE(i) static_cast<std::uint16_t>(offsetof(AddressRecord, Codes) + 7 * (i)), 6

// Position gives the field number, counted from 1: fifteen entries precede code A, which is field
// 16. A new or moved entry must go together with the field constants, or offsets and labels attach
// to the wrong fields.
constexpr std::array<FieldSpec, kFieldCount> kFields{{
    {FIELD(First), 13, 1, 20, false, "First:"},
    {FIELD(Surname), 13, 2, 20, false, "Surname:"},
    {FIELD(Title), 48, 1, 4, false, "Title:"},
    {FIELD(Position), 48, 2, 20, false, "Position:"},
    {FIELD(Company), 13, 4, 40, false, "Company:"},
    {FIELD(Address1), 13, 5, 40, false, "Address:"},
    {FIELD(Address2), 13, 6, 40, false, ""},
    {FIELD(Address3), 13, 7, 40, false, ""},
    {FIELD(Address4), 13, 8, 16, false, ""},
    {FIELD(PostCode), 45, 8, 8, true, "Post code:"},
    {FIELD(PhoneNo), 13, 10, 35, false, "Phone No:"},
    {FIELD(FaxNo), 13, 11, 35, false, "Fax No:"},
    {FIELD(Notes1), 13, 13, 40, false, "Notes:"},
    {FIELD(Notes2), 13, 14, 40, false, ""},
    {FIELD(Notes3), 13, 15, 40, false, ""},
    {CODE(0), 61, 6, 6, true, "A:"},
    {CODE(1), 61, 7, 6, true, "B:"},
    {CODE(2), 61, 8, 6, true, "C:"},
    {CODE(3), 61, 9, 6, true, "D:"},
    {CODE(4), 61, 10, 6, true, "E:"},
    {CODE(5), 61, 11, 6, true, "F:"},
    {CODE(6), 61, 12, 6, true, "G:"},
    {CODE(7), 61, 13, 6, true, "H:"},
    {CODE(8), 61, 14, 6, true, "I:"},
}};
#undef FIELD
#undef CODE

constexpr std::array<int, 5> kEmptyTest{kFirst, kSurname, kPosition, kCompany, kAddress1};
// Each search matches how BuildKey makes the key: key 1 is the company, and key 2 begins with at
// most 10 characters of the surname.
constexpr std::array<book::FindKey, 2> kFindKeys{{{kCompany, 1, 40}, {kSurname, 2, 10}}};
constexpr std::array<book::MenuEntry, 9> kMenu{{
    {"Add", false, Command::kAdd},
    {"Update", false, Command::kUpdate},
    {"Delete", false, Command::kDelete},
    {"Next", false, Command::kNext},
    {"Prev", false, Command::kPrev},
    {"Find", false, Command::kFind},
    {"Notes", false, Command::kNotes},
    {"Codes", true, Command::kCodes},
    {"Transfer", true, Command::kTransfer},
}};
constexpr std::array<int, 7> kLabelFields{kPosition, kCompany,  kAddress1, kAddress2,
                                          kAddress3, kAddress4, kPostCode};
// Fields without an entry here, such as phone numbers, notes and codes, have no default column.
constexpr std::array<book::DefaultColumn, 9> kDefaultFieldUse{{
    {kTitle, "1"},
    {kFirst, "2"},
    {kSurname, "3"},
    {kCompany, "4"},
    {kAddress1, "5"},
    {kAddress2, "6"},
    {kAddress3, "7"},
    {kAddress4, "8"},
    {kPostCode, "9"},
}};
constexpr std::array<ConfigField, 3> kConfigFields{{
    {ConfigField::kBookName, "Name", book::kBookNameHint, 11, 35, false, kBookNameTopic, 36},
    {ConfigField::kEditorPath, "Editor",
     "Full DOS Path and Name of editor to be used for Notes option", 13, 50, true, kEditorTopic,
     52},
    {ConfigField::kPhonePath, "Phone Path", book::kPhonePathHint, 15, 50, true, kPhonePathTopic,
     52},
}};

std::string BuildKey(const book::Record& r, int keyNo) {
  const book::BookDescription& d = FirmBook();
  // Upper case makes keys independent of how a name was typed. Any number other than 1 gives the
  // names key.
  if (keyNo == 1) return common::UpperStr(book::FieldText(d, r, kCompany));
  return common::UpperStr(NamesPart(r));
}

book::BookDescription MakeDescription() {
  book::BookDescription d{};
  d.programName = "Firmbook";
  d.namesFile = "CNAMES30";
  d.configFile = "CACFG30.DAT";
  d.linkFile = "CLINKREC.DAT";
  d.fieldUseFile = "CFldUse.dat";
  d.defaultBookName = "Company Address Book";
  d.recordLength = sizeof(AddressRecord);
  d.fields = kFields;
  d.key1Length = 40;
  d.key2Length = 20;
  // Stored, not called: BuildKey asks FirmBook for the description, and calling it while that is
  // still being built would re-enter the initialisation of the static.
  d.buildKey = BuildKey;
  d.emptyTestFields = kEmptyTest;
  d.key1Field = kCompany;
  d.findKeys = kFindKeys;
  d.entryWindow = {6, 5, 75, 19};
  // One cell larger than the entry window on all four sides; change the two together.
  d.outerWindow = {5, 4, 76, 20};
  d.bookNameCentre = 40;
  d.countColumn = 5;
  d.countRow = 2;
  d.menu = kMenu;
  d.helpText = GetFirmbookHelpText;
  d.help = {.menuBar = kMenuTopic,
            .editEntry = kMenuTopic,
            .selectEntry = kSelectTopic,
            .fieldUseEntry = kFieldUseTopic,
            .findEntry = kFindTopic,
            .saveQuestion = 0,
            .overwriteQuestion = 0,
            .deleteQuestion = 0,
            .findQuestion = 0,
            .transferMenu = kTransferTopic,
            .transferCountKey = kTransferTopic,
            .transferFileName = kExportFileTopic,
            .importFileName = kImportFileTopic,
            .promptIndividual = kMenuTopic,
            .includeQuestion = kMenuTopic,
            .dataDirQuestion = kDataDirTopic};
  d.transferColumn = 51;
  d.transferRow = 17;
  d.titleField = kTitle;
  d.firstField = kFirst;
  d.surnameField = kSurname;
  d.labelFields = kLabelFields;
  d.defaultFieldUse = kDefaultFieldUse;
  d.configWindow = {4, 8, 77, 17};
  d.configHintRow = 9;
  d.configFields = kConfigFields;
  d.phoneNameField = kSurname;
  d.phoneCompanyField = kCompany;
  d.phoneNoField = kPhoneNo;
  d.phoneFaxField = kFaxNo;
  d.phoneLetter = 'C';
  d.rebuildReportName = [](const book::Record& r) { return " " + NamesPart(r); };
  d.rebuildProgressReport = false;
  d.flushEveryFifthCount = false;
  d.phoneAddAfterUnlock = false;
  d.criteriaHintOnce = false;
  d.prevShowsReadError = false;
  d.includeEscEndsScan = true;
  d.hooks.load = LoadCodes;
  d.hooks.save = SaveCodes;
  d.hooks.drawFrameExtras = DrawCodeHeader;
  d.hooks.beforeField = [](int field, book::EntryMode mode) {
    // The header is redrawn in every mode, but the F3 hint is asked for in edit mode alone.
    return ShowCodeFieldHint(field, mode == book::EntryMode::kEdit);
  };
  d.hooks.checkField = [](int field, const std::string& text) {
    // Fields before code A pass unchecked. No upper limit is needed, as the codes are the last
    // fields: 16 to 24 become k = 1 to 9.
    return field < kCodeA || CheckCode(field - kCodeA + 1, text);
  };
  d.hooks.fieldF3 = [](int field, std::string& text) {
    // False tells the caller that F3 has no use in this field. On a date field the text is
    // replaced by today's date; on other code fields the list is shown and the text stays.
    if (field < kCodeA) return false;
    const int k = field - kCodeA + 1;
    if (IsDateField(k))
      text = PutToday();
    else
      ShowCodeList(k);
    return true;
  };
  d.hooks.notes = EditNotes;
  d.hooks.codes = CodesMenu;
  d.hooks.deleteNotes = DeleteNotes;
  return d;
}

}  // namespace

std::string NamesPart(const book::Record& r) {
  const book::BookDescription& d = FirmBook();
  // Each name is cut to 10 characters, which keeps the result within key 2's length of 20:
  // Fotheringham and Anna give FotheringhAnna. A shorter surname is not padded here.
  return book::FieldText(d, r, kSurname).substr(0, 10) +
         book::FieldText(d, r, kFirst).substr(0, 10);
}

const book::BookDescription& FirmBook() {
  // A local static is built once, at the first call, and lasts to program end, so the pointer that
  // ResetBookState keeps stays valid.
  static const book::BookDescription description = MakeDescription();
  return description;
}

}  // namespace firmbook
