/*
 * Keeps the slots in use packed at the front of the table and in key order, so an insertion needs
 * one place found and one shift, not a sort. Both changes count the slots afresh, and the first
 * empty message ends the list.
 */
#include "reminder/reminder_order.h"

#include <algorithm>

namespace reminder {

namespace {

// Up to count characters of s from position index (from 1); empty when the
// text is shorter.
std::string_view Part(std::string_view s, std::size_t index, std::size_t count) {
  // substr throws when its start lies beyond the end, so short texts are caught here.
  if (index > s.size()) return {};
  return s.substr(index - 1, count);
}

}  // namespace

std::string SortKey(std::string_view date, std::string_view time) {
  const std::string_view year = Part(date, 7, 2);
  // For example, 05/03/26 at 10:30 gives "202603051030".
  std::string key = year < std::string_view("80") ? "20" : "19";
  key += year;
  key += Part(date, 4, 2);
  key += Part(date, 1, 2);
  key += Part(time, 1, 2);
  key += Part(time, 4, 2);
  return key;
}

std::string SortKey(const common::ReminderSlot& slot) {
  return SortKey(slot.Date.view(), slot.Time.view());
}

int RemindersInUse(const common::ReminderTable& table) {
  int count = 0;
  while (count < common::kMaxReminders && !table[count].Message.empty()) ++count;
  return count;
}

int InsertReminder(common::ReminderTable& table, const common::ReminderSlot& slot) {
  const int count = RemindersInUse(table);
  if (count >= common::kMaxReminders) return 0;
  const std::string key = SortKey(slot);
  int at = 0;
  while (at < count && SortKey(table[at]) <= key) ++at;
  // Source and target overlap one slot apart, so the move starts at the back; going forward would
  // overwrite slots not yet moved.
  std::move_backward(table.begin() + at, table.begin() + count, table.begin() + count + 1);
  table[at] = slot;
  return at + 1;
}

void RemoveReminder(common::ReminderTable& table, int n) {
  const int count = RemindersInUse(table);
  if (n < 1 || n > count) return;
  std::move(table.begin() + n, table.begin() + count, table.begin() + n - 1);
  table[count - 1] = common::ClearedSlot();
}

}  // namespace reminder
