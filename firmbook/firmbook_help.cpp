#include "firmbook/firmbook_help.h"

namespace firmbook {

void GetFirmbookHelpText(int /*topic*/, common::HelpText& /*help*/) {}

}  // namespace firmbook
