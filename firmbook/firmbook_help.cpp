/*
 * Keeps the wording of FIRMBOOK's help topics and fills in the one asked for by number. Each text
 * is an array of lines already broken by hand; a single table joins a topic to its width, position
 * and text, and the lookup function hands that table to the shared help code. Texts from book::
 * belong to the address-book library. All of it is constant, so the widths can be checked while
 * compiling.
 */
#include "firmbook/firmbook_help.h"

#include <string_view>

#include "addressbook/book_help.h"
#include "common/help_topics.h"

namespace firmbook {

namespace {

using common::kHelpBottomRight;
using common::kHelpTopLeft;

constexpr std::string_view kMenu[] = {
    "Company address book functions are:",
    "",
    " Add      - add a new record",
    " Update   - update current record",
    " Delete   - delete current record",
    " Next     - display next record",
    " Prev     - display previous record",
    " Find     - find a record using user input",
    " Notes    - edit the notes file of the",
    "            current record",
    " Codes    - name the code fields and define",
    "            their codes",
    " Transfer - create label files, import and",
    "            export data",
    "",
    "In a code field F3 lists its codes, or in",
    "a date field enters todays date.",
};

// Every string is one help line, though two share a source row. A dropped comma would silently
// join two lines into one.
constexpr std::string_view kFieldNames[] = {
    "The CODES menu lists the nine code fields", "A to I of the address record by name.",
    "Choose a field to give it a name and then", "to define the codes that the field will",
    "accept. Each record can hold one code in",  "each of these fields.",
};

constexpr std::string_view kNaming[] = {
    "The NAME of the code field can be up to 15", "characters long. It is shown above the",
    "code column while the field is edited.",     "Press Enter to go on to the codes of the",
    "field, or Esc to keep the old name.",
};

// DATE counts only in the first code and only as a beginning, so DATED makes a date field too;
// 311299 is then accepted and 310299 refused.
constexpr std::string_view kCodeList[] = {
    "Each code field can have up to nine CODES.", "Choose a line to enter or change its code",
    "and description. Only the codes in this",    "list will be accepted in the field.",
    "A code of ****** accepts any code typed",    "into the field. When the first code",
    "begins with DATE the field holds a date,",   "typed as ddmmyy.",
};

constexpr std::string_view kEditCode[] = {
    "The CODE can be up to 6 characters long",  "and is kept in upper case. The",
    "DESCRIPTION of up to 19 characters tells", "what the code stands for.",
    "Press Esc in the code to leave it as it",  "was.",
};

constexpr std::string_view kFind[] = {
    "To FIND a record, enter in SEARCH CRITERIA", "and then press F2. The first record in the",
    "database which matches the search criteria", "will be displayed.",
    "If search criteria only is put in the",      "Surname field or the Company field",
    "then a fast Btree search is done,",          "otherwise, a sequential search is done.",
};

// Must agree with HostEditor(), which tries VISUAL, EDITOR, nano and vi in that order. Only a
// missing JOT.EXE gives way to them; another editor name is run as configured.
constexpr std::string_view kEditor[] = {
    "This is the full DOS path and name of the", "editor that the NOTES option uses to edit",
    "the notes file of each address record.",    "When the default editor JOT.EXE is not",
    "there, the editor named by VISUAL or",      "EDITOR is used, or else nano or vi.",
};

// Rows carry their own number because position does not give it: 9 has no row, so
// kImportFileTopic, 10, stands ninth.
constexpr common::HelpTopic kTopics[] = {
    {kMenuTopic, 43, kHelpTopLeft, kMenu},
    {kFieldNamesTopic, 42, kHelpTopLeft, kFieldNames},
    {kNamingTopic, 42, kHelpTopLeft, kNaming},
    {kCodeListTopic, 42, kHelpTopLeft, kCodeList},
    {kEditCodeTopic, 41, kHelpTopLeft, kEditCode},
    {kTransferTopic, 44, kHelpTopLeft, book::kTransferMenuHelp},
    {kExportFileTopic, 42, kHelpTopLeft, book::kExportFileHelp},
    {kSelectTopic, 42, kHelpTopLeft, book::kSelectHelp},
    {kImportFileTopic, 42, kHelpTopLeft, book::kImportFileHelp},
    {kFieldUseTopic, 42, kHelpTopLeft, book::kFieldUseHelp},
    {kFindTopic, 42, kHelpTopLeft, kFind},
    {kBookNameTopic, 41, kHelpBottomRight, book::kBookNameHelp},
    {kEditorTopic, 42, kHelpTopLeft, kEditor},
    {kPhonePathTopic, 43, kHelpTopLeft, book::kPhonePathHelp},
    {kDataDirTopic, 44, kHelpTopLeft, book::kDataDirHelp},
};
// A line may fill its width exactly, as the 42-character lines of kFind do at width 42. The
// library's texts are checked here as well.
static_assert(common::HelpTopicsFit(kTopics), "a help line is wider than its topic");

}  // namespace

void GetFirmbookHelpText(int topic, common::HelpText& help) {
  common::FillHelpTopic(kTopics, topic, help);
}

}  // namespace firmbook
