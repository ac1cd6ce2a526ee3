#include "platform/console.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace platform {

namespace {
Console* current = nullptr;

std::uint8_t textMemory[kTextMemorySize];
int cursorColumn = 1;
int cursorRow = 1;
std::uint16_t cursorShape = 0x0607;
}  // namespace

Console* InstallConsole(Console* c) {
  Console* before = current;
  current = c;
  return before;
}

Console* CurrentConsole() { return current; }

LocalTime HostNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return LocalTimeOf(tm, static_cast<unsigned>((ms % 1000) / 10));
}

LocalTime LocalTimeOf(const std::tm& tm, unsigned hundredths) {
  LocalTime lt{};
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

std::uint8_t* TextMemory() { return textMemory; }

std::uint8_t VideoMode() { return current ? current->VideoMode() : 3; }
std::uint8_t ScreenColumns() { return kScreenColumns; }

void SetHardwareCursor(int column, int row) {
  cursorColumn = column;
  cursorRow = row;
}
int HardwareCursorColumn() { return cursorColumn; }
int HardwareCursorRow() { return cursorRow; }
void SetHardwareCursorShape(std::uint16_t shape) { cursorShape = shape; }
std::uint16_t HardwareCursorShape() { return cursorShape; }

bool KeyWaiting() { return current && current->KeyWaiting(); }
bool WaitForKey(unsigned ms) {
  if (current) return current->WaitForKey(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return false;
}
void ShowScreenIfDue() {
  if (current) current->PresentIfDue();
}
std::uint8_t ReadRawKey() { return current ? current->ReadRawKey() : 27; }

LocalTime Now() { return current ? current->Now() : HostNow(); }

void Delay(unsigned ms) {
  if (current) {
    current->Delay(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void Sound(unsigned hz) {
  if (current) current->Sound(hz);
}
void NoSound() {
  if (current) current->NoSound();
}

}  // namespace platform
