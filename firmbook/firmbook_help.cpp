/*
 * Holds the help texts as constant arrays of lines and copies the one asked for into the caller's
 * HelpText. kTopics joins each array to its topic number, width and style, and GetFirmbookHelpText
 * searches it by number. The widths and line counts are checked while compiling, which lets the
 * copying code pad and store lines without checks of its own. A new topic needs both its array and
 * a row in kTopics, and its number must agree with the one the book's description or menus ask
 * for.
 */
#include "firmbook/firmbook_help.h"

#include <span>
#include <string>
#include <string_view>

namespace firmbook {

namespace {

// Both values go unchanged into HelpText's Style. Topic 13, on the book name, is the one that uses
// kBottomRight.
constexpr std::uint8_t kTopLeft = 2;
constexpr std::uint8_t kBottomRight = 3;

// One topic: every line is padded with blanks to the topic's width, so a
// blank line is a line of blanks and does not end the text.
struct Topic {
  // The number callers ask by; it need not match the topic's position in kTopics.
  int number;
  // At least the length of the longest line, in characters. In topic 1 the Codes line fills all
  // 43.
  std::size_t width;
  std::uint8_t style;
  // Refers to one of the constant arrays below and copies nothing, so those arrays must last as
  // long as the topic.
  std::span<const std::string_view> lines;
};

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

// Where two strings share a source line they are still two help lines. A comma lost between them
// would join them: the first two here would become one line of 78 characters, and the width check
// would refuse it against 42.
constexpr std::string_view kFieldNames[] = {
    "The CODES menu lists the nine code fields", "A to I of the address record by name.",
    "Choose a field to give it a name and then", "to define the codes that the field will",
    "accept. Each record can hold one code in",  "each of these fields.",
};

// The limit of 15 characters is the capacity of a name in CodeNames; change both together.
constexpr std::string_view kNaming[] = {
    "The NAME of the code field can be up to 15", "characters long. It is shown above the",
    "code column while the field is edited.",     "Press Enter to go on to the codes of the",
    "field, or Esc to keep the old name.",
};

// This repeats rules kept in codes.h: nine codes per field, the wildcard of six asterisks and the
// DATE prefix. A change to one of them needs a change here.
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

// The longest topic, with 19 lines, so kHelpLines cannot go below that. Its first line fills the
// full width of 44.
constexpr std::string_view kTransfer[] = {
    "The TRANSFER menu has the following options:",
    "",
    "Create label file - creates an ASCII comma",
    "    delimited file for use with the label",
    "    utility or for mail-merging with certain",
    "    wordprocessors. Only the name & address",
    "    fields are used in the export file.",
    "Export to ASCII file - creates an ASCII file",
    "    the same as above except that all the",
    "    fields can be used and the field order",
    "    can be determined. This function is used",
    "    to communicate with other packages.",
    "Import ASCII file - imports data from an",
    "    ASCII comma delimited file into the",
    "    address book database.",
    "Define Import/Export - used to define what",
    "    fields are used when Importing and",
    "    Exporting data, and also what order they",
    "    are put in.",
};

constexpr std::string_view kExportName[] = {
    "The FILE NAME is the name of the file that",
    "the exported data will be written to.",
    "The file will automatically be given the",
    "file type  .ACD  so only the first part of",
    "file name should entered.",
};

constexpr std::string_view kSelection[] = {
    "By entering in SEARCH CRITERIA you can",
    "selectively extract records from the",
    "database.",
    "If all the records are required then just",
    "press F2.",
};

constexpr std::string_view kImportName[] = {
    "The FILE NAME is the name of the file that",
    "contains the data to be imported. The file",
    "name can be just the name or the full path",
    "and name.",
};

// The numbers described here are those that kDefaultFieldUse presets, from 1 for Title to 9 for
// the post code.
constexpr std::string_view kFieldUse[] = {
    "The DEFINE IMPORT/EXPORT function enables", "you to define what fields are used for the",
    "import and export of data, and also in",    "what order the data is put in.",
    "The definition file is saved so that all",  "future import/export operations will use",
    "this definition until it is changed.",      "To setup the definition, enter a number in",
    "the fields that are to be used for the",    "import/export. The numbers should reflect",
    "the order in which the data is to be",      "imported/exported.",
};

// The two fields named as fast are the ones in kFindKeys; an index search added or removed there
// must be told here too.
constexpr std::string_view kFind[] = {
    "To FIND a record, enter in SEARCH CRITERIA", "and then press F2. The first record in the",
    "database which matches the search criteria", "will be displayed.",
    "If search criteria only is put in the",      "Surname field or the Company field",
    "then a fast Btree search is done,",          "otherwise, a sequential search is done.",
};

constexpr std::string_view kBookName[] = {
    "This is the name that will appear on the",
    "divider at the bottom of the address book",
    "entry screen and helps identify different",
    "address books from each other.",
};

// The order given is the one HostEditor follows: VISUAL before EDITOR, then nano before vi. The
// default name must stay equal to kDefaultEditorName.
constexpr std::string_view kEditor[] = {
    "This is the full DOS path and name of the", "editor that the NOTES option uses to edit",
    "the notes file of each address record.",    "When the default editor JOT.EXE is not",
    "there, the editor named by VISUAL or",      "EDITOR is used, or else nano or vi.",
};

constexpr std::string_view kPhonePath[] = {
    "Each address book or group of address books", "can be configured to have a corresponding",
    "phone book. To enable this, as with the",     "address books, each phone book has to have",
    "its own data directory. This is the path to", "that data directory.",
};

constexpr std::string_view kDataDir[] = {
    "The address book has been configured to use",  "a data directory that does not exist yet.",
    "This is probably because this is the first",   "time the address book has been used.",
    "Answering Yes here will create the directory", "for you.",
};

// Each row gives number, width, style and lines. Number 9 is not used, and asking for it is
// treated like any unknown topic. When two rows share a number, the earlier one wins.
constexpr Topic kTopics[] = {
    {1, 43, kTopLeft, kMenu},        {2, 42, kTopLeft, kFieldNames},
    {3, 42, kTopLeft, kNaming},      {4, 42, kTopLeft, kCodeList},
    {5, 41, kTopLeft, kEditCode},    {6, 44, kTopLeft, kTransfer},
    {7, 42, kTopLeft, kExportName},  {8, 42, kTopLeft, kSelection},
    {10, 42, kTopLeft, kImportName}, {11, 42, kTopLeft, kFieldUse},
    {12, 42, kTopLeft, kFind},       {13, 41, kBottomRight, kBookName},
    {14, 42, kTopLeft, kEditor},     {15, 43, kTopLeft, kPhonePath},
    {16, 44, kTopLeft, kDataDir},
};

// The line count matters as much as the width, because GetFirmbookHelpText stores every line by
// its index in HelpText's Lines.
constexpr bool FitsItsWidth(const Topic& t) {
  if (t.lines.size() > common::kHelpLines) return false;
  for (std::string_view line : t.lines)
    if (line.size() > t.width) return false;
  return true;
}

constexpr bool AllFit() {
  for (const Topic& t : kTopics)
    if (!FitsItsWidth(t)) return false;
  return true;
}
// Stops the build, also when a topic has more than kHelpLines lines.
static_assert(AllFit(), "a help line is wider than its topic");

}  // namespace

// An unknown number leaves help wholly untouched, and a known one sets only as many lines as the
// topic has. The caller should therefore pass a help text whose lines are empty, or older lines
// would remain below the new ones.
void GetFirmbookHelpText(int topic, common::HelpText& help) {
  for (const Topic& t : kTopics) {
    if (t.number != topic) continue;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
      std::string line(t.lines[i]);
      // Only ever lengthens the line, since AllFit has ruled out longer ones. An empty line of
      // topic 1 becomes 43 blanks here.
      line.resize(t.width, ' ');
      help.Lines[i] = line;
    }
    help.Style = t.style;
    return;
  }
}

}  // namespace firmbook
