// Columns of centred texts. Every screen of the suite works them out the
// same way: halves round up (away from zero; the columns are positive).
#pragma once

#include <cstddef>

namespace common {

// v rounded to a whole column, a half upwards.
int HalfUp(double v);

// The first column of a text of length characters centred about column
// centre (a half column between two for a frame of odd width):
// centre - length / 2, a half upwards. "[Reminders]" about 40 starts at 35.
int CentredColumn(double centre, std::size_t length);

}  // namespace common
