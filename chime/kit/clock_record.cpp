#include "chime/kit/clock_record.h"

#include "platform/clock.h"

namespace chime::kit {

int ZoneHours = 5;

void ReadClock(ClockRecord& clock) {
  platform::LocalTime t = platform::Now();
  clock.Hundredths = t.hundredths;
  clock.Seconds = t.second;
  clock.Minute = t.minute;
  clock.Hour = t.hour;
  clock.Day = t.day;
  clock.Month = t.month;
  clock.Year = t.year;
}

namespace {
constexpr std::uint16_t kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                                181, 212, 243, 273, 304, 334};
}  // namespace

std::int32_t ClockToSeconds(const ClockRecord& clock) {
  // Unsigned 32-bit as the kit's own arithmetic: a year before 1980 wraps
  // the year count into 0, which lands on the last day before 1980 once the
  // day offset goes negative.
  std::int32_t years = clock.Year >= 1980 ? clock.Year - 1980 : -1;
  std::int32_t days = 3652;
  if (years >= 0) {
    days += 365 * years + (years + 3) / 4;
    int month = clock.Month >= 1 && clock.Month <= 12 ? clock.Month : 1;
    days += kDaysBeforeMonth[month - 1];
    if (years % 4 == 0 && month >= 3) days += 1;
    days += clock.Day - 1;
  } else {
    days -= 1;  // 31 December 1979
  }
  std::uint32_t seconds = static_cast<std::uint32_t>(days) * 86400u +
                          static_cast<std::uint32_t>(clock.Hour + ZoneHours) * 3600u +
                          clock.Minute * 60u + clock.Seconds;
  return static_cast<std::int32_t>(seconds);
}

}  // namespace chime::kit
