/*
 * Holds the help texts of the private address book and copies one topic at a time into the
 * caller's HelpText. Each text is an array of unpadded lines, and kTopics ties it to a width and a
 * style, in the order of the topic numbers. GetHomebookHelpText looks up the entry, pads its lines
 * with blanks and sets the style. LinesFit checks the whole table during compilation, so the
 * copying needs no bounds checks of its own.
 */
#include "homebook/homebook_help.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace homebook {

namespace {

// Values for the Style member of HelpText. The book name topic alone uses kBottomRight.
constexpr std::uint8_t kTopLeft = 2;
constexpr std::uint8_t kBottomRight = 3;

// The empty strings are real lines of the box. The last one leaves a blank line at the bottom, so
// this topic has 11 lines, not 10.
constexpr std::string_view kEditHelp[] = {
    "Private address book functions are:",
    "",
    " Add      - add a new record",
    " Update   - update current record",
    " Delete   - delete current record",
    " Next     - display next record",
    " Prev     - display previous record",
    " Find     - find a record using user input",
    " Transfer - create label files, import and",
    "            export data",
    "",
};
// The longest topic, with 19 lines. Its heading is exactly 44 characters, the topic's full width,
// so a longer wording would stop the build.
constexpr std::string_view kTransferMenuHelp[] = {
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
constexpr std::string_view kExportFileHelp[] = {
    "The FILE NAME is the name of the file that",
    "the exported data will be written to.",
    "The file will automatically be given the",
    "file type  .ACD  so only the first part of",
    "file name should entered.",
};
// Two strings share a source row here, but each is a line of its own. A lost comma would join two
// neighbours into one string, which the compiler accepts as a literal.
constexpr std::string_view kIncludeHelp[] = {
    "USE SEARCH CRITERIA ONLY - the selection",  "     of address records will be based on",
    "     the search criteria entered into the", "     address fields only. If no search",
    "     criteria was entered then all the",    "     address records will be used.",
    "PROMPT FOR INCLUSION - using the search",   "     criteria entered into the address",
    "     record fields there will also be a",   "     prompt for inclusion of each record.",
};
constexpr std::string_view kImportFileHelp[] = {
    "The FILE NAME is the name of the file that",
    "contains the data to be imported. The file",
    "name can be just the name or the full path",
    "and name.",
};
constexpr std::string_view kFieldUseHelp[] = {
    "The DEFINE IMPORT/EXPORT function enables", "you to define what fields are used for the",
    "import and export of data, and also in",    "what order the data is put in.",
    "The definition file is saved so that all",  "future import/export operations will use",
    "this definition until it is changed.",      "To setup the definition, enter a number in",
    "the fields that are to be used for the",    "import/export. The numbers should reflect",
    "the order in which the data is to be",      "imported/exported.",
};
constexpr std::string_view kFindHelp[] = {
    "To FIND a record, enter in SEARCH CRITERIA", "and then press F2. The first record in the",
    "database which matches the search criteria", "will be displayed.",
    "If search criteria only is put in the",      "First name field or the Surname field",
    "then a fast Btree search is done,",          "otherwise, a sequential search is done.",
};
constexpr std::string_view kSelectHelp[] = {
    "By entering in SEARCH CRITERIA you can",
    "selectively extract records from the",
    "database.",
    "If all the records are required then just",
    "press F2.",
};
constexpr std::string_view kBookNameHelp[] = {
    "This is the name that will appear on the",
    "divider at the bottom of the address book",
    "entry screen and helps identify different",
    "address books from each other.",
};
constexpr std::string_view kPhonePathHelp[] = {
    "Each address book or group of address books", "can be configured to have a corresponding",
    "phone book. To enable this, as with the",     "address books, each phone book has to have",
    "its own data directory. This is the path to", "that data directory.",
};
constexpr std::string_view kDataDirHelp[] = {
    "The address book has been configured to use",  "a data directory that does not exist yet.",
    "This is probably because this is the first",   "time the address book has been used.",
    "Answering Yes here will create the directory", "for you.",
};

// A topic's lines, unpadded: each is padded to the width when it is given
// out, so a blank line is a line of blanks and does not end the text.
struct Topic {
  // A view, not a copy: it refers to the constant arrays above, which live as long as the program.
  std::span<const std::string_view> lines;
  // May exceed the longest line: topic 1 is 43 wide although its longest lines have 42 characters.
  std::size_t width;
  std::uint8_t style;
};

// Topics 1 to 11 in order.
constexpr std::array<Topic, 11> kTopics{{
    {kEditHelp, 43, kTopLeft},
    {kTransferMenuHelp, 44, kTopLeft},
    {kExportFileHelp, 42, kTopLeft},
    {kIncludeHelp, 41, kTopLeft},
    {kImportFileHelp, 42, kTopLeft},
    {kFieldUseHelp, 42, kTopLeft},
    {kFindHelp, 42, kTopLeft},
    {kSelectHelp, 42, kTopLeft},
    {kBookNameHelp, 41, kBottomRight},
    {kPhonePathHelp, 43, kTopLeft},
    {kDataDirHelp, 44, kTopLeft},
}};

// Checks each topic against the limits of the help box, and each line against its topic's width.
// The second test matters because resize would silently cut a line that is too long.
constexpr bool LinesFit() {
  for (const Topic& t : kTopics) {
    if (t.lines.size() > common::kHelpLines || t.width > common::kHelpLineWidth) return false;
    for (std::string_view line : t.lines)
      if (line.size() > t.width) return false;
  }
  return true;
}
// Turns a text that does not fit into a compile error instead of a write past the end of Lines.
static_assert(LinesFit());

}  // namespace

// An unknown topic returns before anything is written, so help keeps what the caller put there.
void GetHomebookHelpText(int topic, common::HelpText& help) {
  if (topic < kEditTopic || topic > kDataDirTopic) return;
  // Topics count from 1 and the table from 0. The range check above must come first.
  const Topic& t = kTopics[topic - 1];
  // Just the topic's own lines are written. Entries after them keep their contents, so a HelpText
  // reused after a longer topic would still hold that topic's last lines.
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    std::string line(t.lines[i]);
    // "press F2." has 9 characters and gains 33 blanks to reach a width of 42.
    line.resize(t.width, ' ');
    help.Lines[i] = line;
  }
  help.Style = t.style;
}

}  // namespace homebook
