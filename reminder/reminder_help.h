// The reminder program's help texts, shown top left: topic 1 for the menu
// and the message field, 2 for the date and time fields, 3 for the code
// field.
#pragma once

#include "common/help_box.h"

namespace reminder {

constexpr int kMenuHelpTopic = 1;
constexpr int kDateTimeHelpTopic = 2;
constexpr int kCodeHelpTopic = 3;

// The help provider: fills the lines of topics 1-3; any other topic is left
// without help (Style 0).
void GetReminderHelpText(int topic, common::HelpText& help);

}  // namespace reminder
