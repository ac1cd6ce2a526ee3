/*
 * Plays a scripted keyboard against a clock that moves only when this code moves it. Script calls
 * queue key bytes and idle gaps in one list; KeyWaiting and ReadRawKey both go through FrontReady,
 * which clears expired gaps before a key byte counts as ready. Polls and Delay push the clock on,
 * and the time of day, the gaps and the tone lengths are all taken from it.
 */
#include "platform/memory_console.h"

#include <ctime>

#include "platform/text_screen.h"

namespace platform {

MemoryConsole::MemoryConsole(LocalTime start) {
  std::tm tm{};
  tm.tm_year = start.year - 1900;
  tm.tm_mon = start.month - 1;
  tm.tm_mday = start.day;
  tm.tm_hour = start.hour;
  tm.tm_min = start.minute;
  tm.tm_sec = start.second;
  // timegm reads the fields as UTC and Now converts back with gmtime_r, so the host's time zone
  // never shifts the result.
  startEpochSeconds_ = static_cast<std::int64_t>(timegm(&tm));
  // The epoch value holds whole seconds only, so the fraction starts the millisecond clock: 25
  // hundredths give 250, which Now turns back into 25.
  nowMs_ = start.hundredths * 10u;
}

MemoryConsole::~MemoryConsole() {
  // Another console may have been installed since; that one must stay.
  if (CurrentConsole() == this) InstallConsole(nullptr);
}

void MemoryConsole::Type(std::string_view chars) {
  for (char c : chars) script_.push_back({false, static_cast<std::uint8_t>(c), 0, 0});
}

void MemoryConsole::PressExtended(std::uint8_t scanCode) {
  script_.push_back({false, 0, 0, 0});
  script_.push_back({false, scanCode, 0, 0});
}

void MemoryConsole::Press(std::uint8_t code) {
  if (code >= 187) {
    // 187 becomes 0, 59, which is F1.
    PressExtended(static_cast<std::uint8_t>(code - 128));
  } else {
    script_.push_back({false, code, 0, 0});
  }
}

void MemoryConsole::Idle(unsigned ms) {
  script_.push_back({true, 0, 0, ms});
}

std::string MemoryConsole::RowText(int row) const {
  std::string s(kScreenColumns, ' ');
  for (int c = 1; c <= kScreenColumns; ++c) s[c - 1] = static_cast<char>(CharAt(c, row));
  return s;
}

std::string MemoryConsole::RowAttrs(int row) const {
  std::string s(kScreenColumns, '\0');
  for (int c = 1; c <= kScreenColumns; ++c) s[c - 1] = static_cast<char>(AttrAt(c, row));
  return s;
}

std::uint8_t MemoryConsole::CharAt(int column, int row) const {
  return TextMemory()[CellOffset(column, row)];
}

std::uint8_t MemoryConsole::AttrAt(int column, int row) const {
  return TextMemory()[CellOffset(column, row) + 1];
}

void MemoryConsole::Present() {
  ++presents_;
}

void MemoryConsole::Advance(std::uint64_t ms) {
  nowMs_ += ms;
}

// Pops idle events whose time has come; true when a key byte is at the front.
bool MemoryConsole::FrontReady() {
  while (!script_.empty() && script_.front().idle) {
    Event& e = script_.front();
    // Zero marks a gap not reached yet, so the added 1 keeps a deadline set at time 0 from looking
    // unset. Idle(30) reached at 100 stores 131 and ends once the clock shows 130.
    if (e.untilMs == 0) e.untilMs = nowMs_ + e.ms + 1;
    if (nowMs_ + 1 < e.untilMs) return false;
    script_.pop_front();
  }
  return !script_.empty();
}

bool MemoryConsole::KeyWaiting() {
  Present();
  if (FrontReady()) {
    idleSinceMs_ = nowMs_;
    return true;
  }
  // An unfinished gap keeps the script non-empty, so a long Idle never counts as exhaustion.
  if (script_.empty() && nowMs_ - idleSinceMs_ > kMaxIdleMs) {
    throw ScriptExhausted("the program waits for a key the script does not hold");
  }
  Advance(kPollMs);
  return false;
}

// Steps the clock through gaps until a byte is ready, but throws at once on an empty script,
// without the allowance KeyWaiting gives. An extended key takes two calls.
std::uint8_t MemoryConsole::ReadRawKey() {
  Present();
  while (!FrontReady()) {
    if (script_.empty()) {
      throw ScriptExhausted("the program reads a key the script does not hold");
    }
    Advance(kPollMs);
  }
  std::uint8_t b = script_.front().byte;
  script_.pop_front();
  idleSinceMs_ = nowMs_;
  return b;
}

LocalTime MemoryConsole::Now() {
  std::time_t t =
      static_cast<std::time_t>(startEpochSeconds_ + static_cast<std::int64_t>(nowMs_ / 1000));
  std::tm tm{};
  gmtime_r(&t, &tm);
  return LocalTimeOf(tm, static_cast<unsigned>((nowMs_ % 1000) / 10));
}

void MemoryConsole::Delay(unsigned ms) {
  Present();
  Advance(ms);
}

void MemoryConsole::Sound(unsigned hz) {
  // Ends a tone still sounding, so that its duration is set before the next one becomes the last
  // entry.
  NoSound();
  tones_.push_back({hz, nowMs_, 0});
  sounding_ = true;
}

void MemoryConsole::NoSound() {
  if (sounding_) tones_.back().durationMs = nowMs_ - tones_.back().startMs;
  sounding_ = false;
}

}  // namespace platform
