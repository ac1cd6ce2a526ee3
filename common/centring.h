// Columns of centred texts. Every screen of the suite works them out the
// same way: halves round away from zero, which is up for every column and
// half-width on screen (only a box narrower than its caption has a negative
// half, and it goes down).
#pragma once

#include <cstddef>

namespace common {

// v rounded to a whole number, a half away from zero (5.5 is 6, -0.5 is -1).
int HalfUp(double v);

// The first column of a text of length characters centred about column
// centre (a half column between two for a frame of odd width):
// centre - length / 2, a half upwards. "[Reminders]" about 40 starts at 35.
int CentredColumn(double centre, std::size_t length);

}  // namespace common
