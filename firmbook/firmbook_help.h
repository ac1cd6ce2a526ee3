// The texts of FIRMBOOK's help topics.
#pragma once

#include "common/help_box.h"

namespace firmbook {

void GetFirmbookHelpText(int topic, common::HelpText& help);

}  // namespace firmbook
