// The alarm program's help texts: topic 2, the one of every field.
#pragma once

#include "common/help_box.h"

namespace setalarm {

constexpr int kAlarmHelpTopic = 2;

// The help provider (common::SetHelpProvider).
void GetAlarmHelpText(int topic, common::HelpText& help);

}  // namespace setalarm
