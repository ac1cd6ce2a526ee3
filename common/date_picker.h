// The month-view date picker, opened from a date field: a month grid with
// the week starting on Sunday, the cursor day shown in long form above it.
#pragma once

#include <string>

namespace common {

// Opens the picker with its top-left corner at (x, y) (a 37 by 12 window in
// the second-window colours) on today's date and lets the user move the
// cursor day:
//   Right, Left       next / previous day, across month ends
//   Down, Up          a week later / earlier, across month ends
//   Home, End         first / last day of the month
//   PgDn or F4        the same day of the next month (cut to its last day)
//   PgUp or F5        the same day of the previous month (likewise)
//   F3                back to today
//   Enter or F2       choose: returns the cursor date as dd/mm/yy
//   Esc               returns ""
// Other keys are ignored. The clock runs on clockRow (GetKey); there is no
// help topic. The screen, and the caller's SavedScreen, are as before.
std::string DatePicker(int x, int y, int clockRow);

}  // namespace common
