// Time of day, date, pauses and the speaker, as the BIOS and DOS gave them.
// All of them go through the installed console, so that tests run on a
// virtual clock; without a console they use the host clock and do nothing
// audible.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

struct LocalTime {
  std::uint16_t year;      // full year, 1980-2099 on DOS
  std::uint8_t month;      // 1-12
  std::uint8_t day;        // 1-31
  std::uint8_t dayOfWeek;  // 0 Sunday .. 6 Saturday
  std::uint8_t hour, minute, second, hundredths;
};

// Local date and time now.
LocalTime Now();

// Pauses ms milliseconds, after showing the screen.
void Delay(unsigned ms);

// Starts a tone of hz hertz; NoSound stops it. On a terminal each tone rings
// the bell once.
void Sound(unsigned hz);
void NoSound();

// The host's local time, for code without a console.
LocalTime HostNow();

// A broken-down host time in the form of the DOS clock (a leap second
// reads as 59).
LocalTime LocalTimeOf(const std::tm& tm, unsigned hundredths);

}  // namespace platform
