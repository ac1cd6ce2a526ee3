// DOS date and time as the kit hands them over, and their conversion into
// seconds since 1 January 1970.
#pragma once

#include <cstdint>

namespace chime::kit {

struct ClockRecord {
  std::uint8_t Hundredths = 0;
  std::uint8_t Seconds = 0;
  std::uint8_t Minute = 0;
  std::uint8_t Hour = 0;
  std::uint8_t Day = 1;
  std::uint8_t Month = 1;
  std::uint16_t Year = 1980;  // full year
};

// Hours added to the hour by ClockToSeconds; 5 until a program sets it.
extern int ZoneHours;

// The local date and time now (the DOS clock).
void ReadClock(ClockRecord& clock);

// Seconds from 1 January 1970 00:00 to the record plus ZoneHours hours, for
// the years 1980-2099: 3652 days to 1980, 365 a year since, a leap day for
// every year with (year - 1980) divisible by 4 (the record's own year from
// March on), then the months before and day - 1; 32-bit arithmetic. A year
// before 1980 gives a time on 31 December 1979.
std::int32_t ClockToSeconds(const ClockRecord& clock);

}  // namespace chime::kit
