/*
 * Turns centres into whole columns with lround, which ignores the floating-point rounding mode.
 */
#include "common/centring.h"

#include <cmath>

namespace common {

int HalfUp(double v) {
  return static_cast<int>(std::lround(v));
}

int CentredColumn(double centre, std::size_t length) {
  return HalfUp(centre - static_cast<double>(length) / 2.0);
}

}  // namespace common
