/*
 * Holds both sides of the shared alarm table: StoreAlarm puts an alarm into a free slot for a
 * writer, and CheckAlarms walks the slots to show and free the due ones or mark them pending.
 * Writers exclude one another through Busy, while each slot passes from writer to checker through
 * its DueTime. The release store of that field comes after the message, and the checker's acquire
 * load pairs with it.
 */
#include "chime/alarm_table.h"

#include <time.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace chime {

static_assert(std::endian::native == std::endian::little,
              "the table's words are accessed in place as host integers");

namespace {

// December has no entry because no later month of the year needs its days.
constexpr int kDaysInMonth[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
// How long a writer waits for another one to leave the table.
constexpr int kBusyTries = 1000;
constexpr long kBusyWaitNs = 1000000;

std::uint16_t* BusyWord(AlarmTable& table) {
  return reinterpret_cast<std::uint16_t*>(&table.Busy);
}

std::uint32_t* DueWord(AlarmSlot& slot) {
  return reinterpret_cast<std::uint32_t*>(&slot.DueTime);
}

bool TakeBusy(AlarmTable& table) {
  for (int i = 0; i < kBusyTries; ++i) {
    // Set afresh on each try: a failed exchange writes the value it found here, and the next try
    // would then match a taken flag.
    std::uint16_t expected = 0;
    if (__atomic_compare_exchange_n(BusyWord(table), &expected, std::uint16_t{1}, false,
                                    __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
      return true;
    }
    timespec ts{0, kBusyWaitNs};
    nanosleep(&ts, nullptr);
  }
  return false;
}

void ReleaseBusy(AlarmTable& table) {
  __atomic_store_n(BusyWord(table), std::uint16_t{0}, __ATOMIC_RELEASE);
}

}  // namespace

// For 1 March 2024 (yy 24) year is 124: 19723 days for 1970-2023, 59 for January and February and
// 1 leap day make 19783 days, or 1709251200 seconds. Every fourth year counts as a leap year,
// which holds from 1970 to 2069.
AlarmSeconds DateTimeToSeconds(int yy, int month, int day, int hour, int minute) {
  std::uint32_t year =
      yy < 70 ? static_cast<std::uint32_t>(yy + 100) : static_cast<std::uint32_t>(yy);
  std::uint32_t days = 0;
  for (std::uint32_t i = 70; i < year; ++i) days += i % 4 == 0 ? 366 : 365;
  for (int m = 1; m < month && m <= 11; ++m) days += kDaysInMonth[m - 1];
  if (month >= 3 && year % 4 == 0) days += 1;
  days += static_cast<std::uint32_t>(day - 1);
  return days * 86400u + static_cast<std::uint32_t>(hour) * 3600u +
         static_cast<std::uint32_t>(minute) * 60u;
}

void InitialiseTable(AlarmTable& table) {
  table.Busy = 0;
  table.SlotCount = kSlotCount;
  for (AlarmSlot& slot : table.Slots) {
    slot.DueTime = 0;
    slot.Message[0] = '\0';
  }
}

// DueTime is not aligned to its size, but no slot's field crosses a cache
// line (the table's page offset is fixed), so one load or store of it is
// atomic on the machines this runs on.
AlarmSeconds LoadDueTime(const AlarmSlot& slot) {
  return __atomic_load_n(DueWord(const_cast<AlarmSlot&>(slot)), __ATOMIC_ACQUIRE);
}

void StoreDueTime(AlarmSlot& slot, AlarmSeconds value) {
  __atomic_store_n(DueWord(slot), value, __ATOMIC_RELEASE);
}

bool TableBusy(const AlarmTable& table) {
  return __atomic_load_n(BusyWord(const_cast<AlarmTable&>(table)), __ATOMIC_ACQUIRE) != 0;
}

int StoreAlarm(AlarmTable& table, AlarmSeconds seconds, std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), kMessageLength));
  if (!TakeBusy(table)) return -1;
  int count = std::min<int>(table.SlotCount, kSlotCount);
  int stored = -1;
  for (int i = 0; i < count; ++i) {
    AlarmSlot& slot = table.Slots[i];
    if (LoadDueTime(slot) != 0) continue;
    std::memcpy(slot.Message, text.data(), text.size());
    slot.Message[text.size()] = '\0';
    StoreDueTime(slot, seconds);
    stored = i;
    break;
  }
  ReleaseBusy(table);
  return stored;
}

void CheckAlarms(AlarmTable& table, const AlarmCheck& check) {
  if (TableBusy(table)) return;
  bool textMode = check.textMode;
  for (int i = 0; i < kSlotCount; ++i) {
    AlarmSlot& slot = table.Slots[i];
    AlarmSeconds due = LoadDueTime(slot);
    if (due == 0) continue;
    if (due != AlarmPending && !check.isDue(due)) continue;
    if (textMode) {
      if (check.show(i)) {
        StoreDueTime(slot, 0);
      } else {
        // The slots after this one take the signal branch, so no further pop-up is tried in this
        // check.
        textMode = false;
        StoreDueTime(slot, AlarmPending);
      }
    } else if (due != AlarmPending) {
      // A slot already pending skips this branch, so its signal is not repeated however often the
      // table is checked.
      StoreDueTime(slot, AlarmPending);
      check.signal();
    }
  }
}

}  // namespace chime
