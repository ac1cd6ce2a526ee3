/*
 * Decides which reminders are due and moves the table between memory and the user's file.
 * ActiveSlots applies IsActive and IsRemoved to the leading slots; IsActive rests on ReminderDate
 * and WarningDays, which parse the slot's text fields. LoadDueReminders checks the file's size and
 * the text lengths before handing over the table, so the parsing can rely on lengths within the
 * fields. Today supplies the day that callers pass in.
 */
#include "quillbox/due_reminders.h"

#include <cstring>
#include <string>

#include "common/safe_file.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

namespace quillbox {

namespace {

using namespace std::chrono;

// The number the digits of s make; -1 when s is empty or holds another
// character.
int Digits(std::string_view s) {
  if (s.empty()) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

template <std::size_t N>
bool Fits(const platform::PString<N>& text) {
  // len comes from the file, and a value above N would make a reader run past the field.
  return text.len <= N;
}

bool SlotFits(const common::ReminderSlot& s) {
  return Fits(s.Date) && Fits(s.Time) && Fits(s.Code) && Fits(s.Message);
}

std::string ReminderFile(std::string_view userDir) {
  return std::string(userDir) + "\\" + std::string(common::kReminderFileName);
}

}  // namespace

std::optional<sys_days> ReminderDate(const common::ReminderSlot& slot) {
  const std::string_view date = slot.Date.view();
  if (date.size() != 8 || date[2] != '/' || date[5] != '/') return std::nullopt;
  const int day = Digits(date.substr(0, 2));
  const int month = Digits(date.substr(3, 2));
  const int yy = Digits(date.substr(6, 2));
  if (day < 0 || month < 0 || yy < 0) return std::nullopt;
  // 05/03/79 becomes 2079 and 05/03/80 becomes 1980.
  const year_month_day ymd{year{yy < 80 ? 2000 + yy : 1900 + yy},
                           std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  // Well-formed digits can still name no day, as in 31/02/24 or month 00.
  if (!ymd.ok()) return std::nullopt;
  return sys_days{ymd};
}

int WarningDays(const common::ReminderSlot& slot) {
  const int n = Digits(slot.Code.view());
  return n < 0 ? 0 : n;
}

bool IsActive(const common::ReminderSlot& slot, sys_days today) {
  if (slot.Date.empty()) return true;
  const std::optional<sys_days> date = ReminderDate(slot);
  if (!date) return false;
  // Both ends count: a date of 10 March with Code 3 is active from 7 to 10 March.
  return *date - days{WarningDays(slot)} <= today && today <= *date;
}

bool IsRemoved(const common::ReminderSlot& slot) {
  return slot.Mark != kNotRemoved;
}

std::uint32_t RemovalMark(sys_days day) {
  const year_month_day ymd{day};
  // 7 March 2024 gives 2024 * 10000 + 3 * 100 + 7 = 20240307.
  return static_cast<std::uint32_t>(static_cast<int>(ymd.year()) * 10000 +
                                    static_cast<unsigned>(ymd.month()) * 100 +
                                    static_cast<unsigned>(ymd.day()));
}

std::vector<int> ActiveSlots(const common::ReminderTable& table, sys_days today, bool withRemoved) {
  std::vector<int> slots;
  // The first empty message ends the scan, so a slot after a gap is not seen.
  for (int i = 0; i < common::kMaxReminders && !table[i].Message.empty(); ++i) {
    if (IsActive(table[i], today) && (withRemoved || !IsRemoved(table[i]))) slots.push_back(i);
  }
  return slots;
}

sys_days Today() {
  const platform::LocalTime now = platform::Now();
  return sys_days{
      year_month_day{year{now.year}, std::chrono::month{now.month}, std::chrono::day{now.day}}};
}

bool LoadDueReminders(std::string_view userDir, common::ReminderTable& table) {
  platform::DosHandle handle = -1;
  if (platform::DosOpen(ReminderFile(userDir), platform::kDosReadOnly | platform::kDosDenyNone,
                        handle) != platform::kDosOk) {
    return false;
  }
  // One byte more than a record tells a longer file from a whole one.
  unsigned char bytes[sizeof(common::ReminderTable) + 1];
  std::uint32_t done = 0;
  const int read = platform::DosRead(handle, bytes, sizeof bytes, done);
  // Closed before the result is tested, so that a failed read leaves no open handle.
  platform::DosClose(handle);
  if (read != platform::kDosOk || done != sizeof(common::ReminderTable)) return false;
  common::ReminderTable loaded;
  std::memcpy(&loaded, bytes, sizeof loaded);
  for (const common::ReminderSlot& slot : loaded) {
    if (!SlotFits(slot)) return false;
  }
  // The caller's table is written once the checks have passed; on false it keeps what it held.
  table = loaded;
  return true;
}

int SaveDueReminders(std::string_view userDir, const common::ReminderTable& table) {
  // Replaces the whole file, so table must come from a successful LoadDueReminders.
  return common::TryWriteWholeFile(ReminderFile(userDir), &table, sizeof table);
}

}  // namespace quillbox
