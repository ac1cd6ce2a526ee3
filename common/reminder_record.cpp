#include "common/reminder_record.h"

#include "common/dates.h"

namespace common {

ReminderSlot ClearedSlot() {
  ReminderSlot slot;
  slot.Mark = kUnreadMark;
  slot.Date.Clear();
  slot.Time.Clear();
  slot.Code.Clear();
  slot.Message.Clear();
  return slot;
}

namespace {

// Up to count characters of s from position index (from 1).
std::string_view Part(std::string_view s, std::size_t index, std::size_t count) {
  if (index > s.size()) return {};
  return s.substr(index - 1, count);
}

}  // namespace

std::string ShownDate(const ReminderSlot& slot) {
  const std::string_view date = slot.Date.view();
  return JoinDate(Part(date, 1, 2), Part(date, 4, 2), Part(date, 7, 2));
}

ReminderSlot MakeSlot(std::string_view message, std::string_view date, std::string_view time,
                      std::string_view code) {
  ReminderSlot slot = ClearedSlot();
  slot.Message = message;
  slot.Date = date;
  slot.Time = time;
  slot.Code = code;
  return slot;
}

}  // namespace common
