/*
 * Picks one of two fixed colour sets from the flag.
 */
#include "alarm/alarm_colours.h"

namespace setalarm {

AlarmColours BuiltInColours(bool colour) {
  if (colour) return {4, 14, 15, 2, 0, 15};
  return {14, 3, 3, 0, 0, 15};
}

}  // namespace setalarm
