// Storing one alarm into CHIMEBOX's table, found through TableQuery.
#pragma once

#include <string>

namespace setalarm {

// Stores the alarm of a checked date ("dd/mm/yy" or "dd-mm-yy"), time
// ("hh:mm") and message (cut to 60 characters) by the table's protocol.
// stored becomes true when CHIMEBOX answered, whether or not a slot was
// free. A date whose year was typed with four digits counts by its last two.
void WriteAlarm(const std::string& date, const std::string& time, const std::string& message,
                bool& stored);

}  // namespace setalarm
