/*
 * Holds the screen's help texts as constant tables and hands out the one for the topic number that
 * the screen passes along when it waits for a key.
 */
#include "phonebook/phonebook_help.h"

#include <string_view>

#include "common/help_topics.h"

namespace phonebook {

namespace {

constexpr std::string_view kListHelp[] = {
    "The phone book lists the entries of both",
    "address books whose name or company begins",
    "with the text typed here (capital or small",
    "letters alike). No text lists them all.",
    "",
    " Up, Down    - move through the list",
    " PgUp, PgDn  - a page back or on",
    " Home, End   - the first or the last entry",
    " Enter       - show the whole entry",
    " Backspace   - take back the last letter",
    " Ctrl-Y      - clear the text",
    " Esc         - leave the phone book",
    "",
    "Book C: the company address book,",
    "     P: the private address book.",
};
constexpr std::string_view kEntryHelp[] = {
    "The whole phone book entry as the address", "book wrote it. The entry is changed in its",
    "address book; the phone book only reads.",  "",
    "Press any key to go back to the list.",
};

// Ties each topic number to its text; a new place on the screen needs its number in the header and
// a row here.
constexpr common::HelpTopic kTopics[] = {
    {kHelpList, 42, common::kHelpBottomRight, kListHelp},
    {kHelpEntry, 42, common::kHelpBottomRight, kEntryHelp},
};
// Checked while compiling, so a table that fails HelpTopicsFit stops the build instead of showing
// up when the user presses F1.
static_assert(common::HelpTopicsFit(kTopics));

}  // namespace

void PhonebookHelpText(int topic, common::HelpText& help) {
  common::FillHelpTopic(kTopics, topic, help);
}

}  // namespace phonebook
