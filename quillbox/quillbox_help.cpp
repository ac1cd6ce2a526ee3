/*
 * Supplies the three help texts through one table, kTopics, which pairs each topic number with a
 * width, a place on the screen and its lines. GetQuillboxHelpText hands the table to the shared
 * FillHelpTopic together with the topic asked for.
 */
#include "quillbox/quillbox_help.h"

#include <string_view>

#include "common/help_topics.h"

namespace quillbox {

namespace {

using common::kHelpBottomRight;
using common::kHelpTopLeft;

// The number of attempts is plain text here, so a change of kSignOnAttempts must be made here too.
constexpr std::string_view kSignOnHelp[] = {
    "SIGN ON: type your user id and press Enter,", "then your password and press Enter. A user",
    "without a password leaves the field empty.",  "",
    "After three attempts that do not verify the", "system ends.",
};
constexpr std::string_view kDueHelp[] = {
    "ACTIVE REMINDERS: the reminders that are due",
    "from the REMINDER utility.",
    "",
    " Del   - remove the highlighted reminder",
    "         until the REMINDER utility changes",
    "         it",
    " F3    - display the removed reminders again",
    " Enter - go on to the main menu",
};
constexpr std::string_view kMenuHelp[] = {
    "MAIN MENU: move the highlight with Up and",
    "Down and press Enter, or press the letter",
    "shown in a different colour.",
    "",
    " F3  - display the active reminders",
    " Esc - sign off and leave the system",
    "",
    "Each program returns to this menu when you",
    "leave it.",
};

// The second value is the width: the longest sign-on line has exactly 43 characters.
constexpr common::HelpTopic kTopics[] = {
    {kSignOnHelpTopic, 43, kHelpBottomRight, kSignOnHelp},
    {kDueHelpTopic, 44, kHelpTopLeft, kDueHelp},
    {kMenuHelpTopic, 42, kHelpTopLeft, kMenuHelp},
};
// Checked while compiling, so a line made too long stops the build.
static_assert(common::HelpTopicsFit(kTopics), "a help line is wider than its topic");

}  // namespace

void GetQuillboxHelpText(int topic, common::HelpText& help) {
  common::FillHelpTopic(kTopics, topic, help);
}

}  // namespace quillbox
