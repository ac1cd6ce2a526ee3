#include "alarm/write_alarm.h"

#include "chime/alarm_table.h"
#include "chime/table_query.h"

namespace setalarm {

namespace {

// Characters at + 1 and + 2 (1-based) as a number, each digit its code
// minus "0"; missing characters count as "0".
int TwoDigits(const std::string& s, std::size_t at) {
  auto digit = [&s](std::size_t i) { return i < s.size() ? s[i] - '0' : 0; };
  return digit(at) * 10 + digit(at + 1);
}

}  // namespace

void WriteAlarm(const std::string& date, const std::string& time, const std::string& message,
                bool& stored) {
  int day = TwoDigits(date, 0);
  int month = TwoDigits(date, 3);
  // The date check keeps a four-digit year as typed ("01/02/2030"); its
  // century digits would otherwise be read as the year.
  int yy = TwoDigits(date, date.size() >= 10 ? 8 : 6);
  int hour = TwoDigits(time, 0);
  int minute = TwoDigits(time, 3);
  chime::AlarmSeconds seconds = chime::DateTimeToSeconds(yy, month, day, hour, minute);

  stored = false;
  std::uint16_t segment = 0, offset = 0;
  if (!chime::TableQuery(segment, offset)) return;
  chime::AlarmTable* table = chime::TableAt(segment, offset);
  if (!table) return;
  stored = true;
  chime::StoreAlarm(*table, seconds, message.substr(0, chime::kMessageLength));
}

}  // namespace setalarm
