/*
 * Supplies the text, width and screen corner of each help topic of the private book. The topic
 * numbers come from the HelpTopic enum, and the description and its configuration fields refer to
 * them. GetHomebookHelpText looks a number up in kTopics and fills the caller's box; texts about
 * this book's own menu, inclusion and find keys are written here, the others come from the
 * address-book library.
 */
#include "homebook/homebook_help.h"

#include <string_view>

#include "addressbook/book_help.h"
#include "common/help_topics.h"

namespace homebook {

namespace {

using common::kHelpBottomRight;
using common::kHelpTopLeft;

// Names the same seven commands as kMenu, so a change to the menu needs one here too.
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
constexpr std::string_view kIncludeHelp[] = {
    "USE SEARCH CRITERIA ONLY - the selection",  "     of address records will be based on",
    "     the search criteria entered into the", "     address fields only. If no search",
    "     criteria was entered then all the",    "     address records will be used.",
    "PROMPT FOR INCLUSION - using the search",   "     criteria entered into the address",
    "     record fields there will also be a",   "     prompt for inclusion of each record.",
};
// Each string is one help line, read left to right and then down. The fast search described here
// rests on kFindKeys; adding a title to the first name already makes the search sequential.
constexpr std::string_view kFindHelp[] = {
    "To FIND a record, enter in SEARCH CRITERIA", "and then press F2. The first record in the",
    "database which matches the search criteria", "will be displayed.",
    "If search criteria only is put in the",      "First name field or the Surname field",
    "then a fast Btree search is done,",          "otherwise, a sequential search is done.",
};

// Each row gives topic, width, corner and lines.
constexpr common::HelpTopic kTopics[] = {
    {kEditTopic, 43, kHelpTopLeft, kEditHelp},
    {kTransferMenuTopic, 44, kHelpTopLeft, book::kTransferMenuHelp},
    {kExportFileTopic, 42, kHelpTopLeft, book::kExportFileHelp},
    {kIncludeTopic, 41, kHelpTopLeft, kIncludeHelp},
    {kImportFileTopic, 42, kHelpTopLeft, book::kImportFileHelp},
    {kFieldUseTopic, 42, kHelpTopLeft, book::kFieldUseHelp},
    {kFindTopic, 42, kHelpTopLeft, kFindHelp},
    {kSelectTopic, 42, kHelpTopLeft, book::kSelectHelp},
    {kBookNameTopic, 41, kHelpBottomRight, book::kBookNameHelp},
    {kPhonePathTopic, 43, kHelpTopLeft, book::kPhonePathHelp},
    {kDataDirTopic, 44, kHelpTopLeft, book::kDataDirHelp},
};
// Stops the build when a text outgrows its width; the longest line of kEditHelp has 42 characters
// against a width of 43.
static_assert(common::HelpTopicsFit(kTopics), "a help line is wider than its topic");

}  // namespace

void GetHomebookHelpText(int topic, common::HelpText& help) {
  common::FillHelpTopic(kTopics, topic, help);
}

}  // namespace homebook
