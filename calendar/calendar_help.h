// The calendar's help text: topic 4, shown by F1 in the key loop.
#pragma once

#include "common/help_box.h"

namespace calendar {

constexpr int kCalendarHelpTopic = 4;

// Help provider of the program: fills topic 4 (top left, twelve lines of 43
// characters); any other topic stays without help.
void GetCalendarHelpText(int topic, common::HelpText& help);

}  // namespace calendar
