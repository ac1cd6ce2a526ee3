/*
 * Routes time, pauses and tones to the console installed at the moment of each call; with none
 * installed, the host clock gives the time, the calling thread sleeps through a pause, and tones
 * do nothing.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/console.h"

namespace platform {

LocalTime HostNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Cuts the milliseconds within the second down to hundredths: 987 ms reads as 98.
  return LocalTimeOf(tm, static_cast<unsigned>((ms % 1000) / 10));
}

LocalTime LocalTimeOf(const std::tm& tm, unsigned hundredths) {
  LocalTime lt{};
  // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
  lt.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  lt.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
  lt.day = static_cast<std::uint8_t>(tm.tm_mday);
  lt.dayOfWeek = static_cast<std::uint8_t>(tm.tm_wday);
  lt.hour = static_cast<std::uint8_t>(tm.tm_hour);
  lt.minute = static_cast<std::uint8_t>(tm.tm_min);
  lt.second = static_cast<std::uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  lt.hundredths = static_cast<std::uint8_t>(hundredths);
  return lt;
}

LocalTime Now() {
  Console* c = CurrentConsole();
  return c ? c->Now() : HostNow();
}

void Delay(unsigned ms) {
  if (Console* c = CurrentConsole()) {
    c->Delay(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void Sound(unsigned hz) {
  if (Console* c = CurrentConsole()) c->Sound(hz);
}
void NoSound() {
  if (Console* c = CurrentConsole()) c->NoSound();
}

}  // namespace platform
