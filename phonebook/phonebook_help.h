// The phone book's help texts, one topic per place the user can be.
#pragma once

#include "common/help_box.h"

namespace phonebook {

constexpr int kHelpList = 1;   // the search field and the list
constexpr int kHelpEntry = 2;  // one entry shown whole

// The help-text provider (common/help_box.h): topics 1 and 2, none else.
void PhonebookHelpText(int topic, common::HelpText& help);

}  // namespace phonebook
