#include "chime/chimeset.h"

#include <cstring>

#include "chime/kit/clock_record.h"
#include "chime/kit/console_output.h"
#include "chime/kit/far_memory.h"
#include "chime/kit/resident_copy.h"
#include "chime/kit/text_routines.h"
#include "chime/resident_layout.h"
#include "chime/table_query.h"
#include "platform/cp437.h"

namespace chime {

namespace {

// A DOS command tail is 127 bytes in a zero-filled buffer; a short command
// line reads NULs at the fixed positions, never past the buffer.
constexpr std::size_t kTailSize = 128;

int Number(const char* p) {
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// The suite's century rule: 00-79 are 2000-2079, 80-99 are 1980-1999.
int FullYear(int yy) {
  return yy < 80 ? 2000 + yy : 1900 + yy;
}

}  // namespace

ChimesetAlarm ParseChimeset(const std::string& commandLine) {
  // The terminal types UTF-8; the table holds code page 437 text, and the
  // fixed positions count characters.
  std::string line = platform::Utf8ToCp437(commandLine);
  char tail[kTailSize + 16] = {};
  line.copy(tail, std::min(line.size(), kTailSize - 1));
  const char* p = kit::SkipBlanks(tail);

  kit::ClockRecord clock;
  clock.Hundredths = 0;
  clock.Seconds = 0;
  clock.Day = static_cast<std::uint8_t>(Number(p));
  clock.Month = static_cast<std::uint8_t>(Number(p + 3));
  clock.Year = static_cast<std::uint16_t>(FullYear(Number(p + 6)));
  clock.Hour = static_cast<std::uint8_t>(Number(p + 9));
  clock.Minute = static_cast<std::uint8_t>(Number(p + 12));
  kit::ZoneHours = 0;
  ChimesetAlarm alarm{kit::ClockToSeconds(clock), {}};

  if (kit::TextLength(p) > 14) {
    const char* message = kit::SkipBlanks(p + 14);
    alarm.message.assign(message, std::min<std::size_t>(kit::TextLength(message), kMessageLength));
  }
  return alarm;
}

int RunChimeset(const std::string& commandLine) {
  ChimesetAlarm alarm = ParseChimeset(commandLine);
  kit::ConsolePrint("%ld\n", alarm.seconds);
  kit::ResidentCopy resident;
  if (kit::FindResidentCopy(kChimeboxSignature, resident) == 0) return 0;
  AlarmTable* table = TableAt(resident.CodeSegment, TableOffset);
  if (!table) return 0;
  int slot = StoreAlarm(*table, static_cast<AlarmSeconds>(alarm.seconds), alarm.message);
  if (slot >= 0) kit::ConsolePrint("Setting alarm #%d\n", slot);
  return 0;
}

}  // namespace chime
