// The main menu's help texts: the sign-on window, the due reminders and the
// menu of programs.
#pragma once

#include "common/help_box.h"

namespace quillbox {

constexpr int kSignOnHelpTopic = 1;
constexpr int kDueHelpTopic = 2;
constexpr int kMenuHelpTopic = 3;

// The help provider: topics 1-3; any other is left without help (Style 0).
void GetQuillboxHelpText(int topic, common::HelpText& help);

}  // namespace quillbox
