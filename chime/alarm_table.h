// The alarm table: the one piece of memory that CHIMEBOX, the alarm
// program and chimeset share. It lies in CHIMEBOX's resident code segment
// at TableOffset; writers find it there and store into it directly, so its
// layout, its time encoding and the busy-flag protocol are a contract
// between separately built programs.
//
// Layout (little-endian):
//   0    Busy       1 while a writer works on the table
//   2    SlotCount  20, set by CHIMEBOX at installation
//   4    20 slots of 65 bytes: DueTime (4 bytes; 0 free, 1 pending, else
//        the alarm time in AlarmSeconds), Message (61 bytes, at most 60
//        characters and a NUL; bytes behind the NUL are undefined)
//
// Several writers may run at once here (DOS ran one program at a time), so
// a writer takes Busy by an atomic compare-and-swap from 0 to 1 and never
// goes past slot 20 whatever SlotCount says; it writes a slot's message
// before its DueTime, and DueTime in one store, so that the checker, which
// runs in another process, never sees a half-written alarm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/little_endian.h"

namespace chime {

// Seconds from 1 January 1970 00:00 to a date and time of the local clock,
// without time zone or daylight saving.
using AlarmSeconds = std::uint32_t;

constexpr std::uint16_t TableOffset = 0x030E;
constexpr int kSlotCount = 20;
constexpr int kMessageLength = 60;
constexpr AlarmSeconds AlarmPending = 1;

#pragma pack(push, 1)
struct AlarmSlot {
  platform::LeU32 DueTime;
  char Message[kMessageLength + 1];
};
struct AlarmTable {
  platform::LeU16 Busy;
  platform::LeU16 SlotCount;
  AlarmSlot Slots[kSlotCount];
};
#pragma pack(pop)
static_assert(sizeof(AlarmSlot) == 65);
static_assert(sizeof(AlarmTable) == 1304);
static_assert(offsetof(AlarmTable, Slots) == 4);

// Seconds by the writers' rule, from a two-digit year (00-69 are
// 2000-2069, 70-99 are 1970-1999), month, day, hour and minute; second 0.
// A month outside 1-12 counts no months before it.
AlarmSeconds DateTimeToSeconds(int yy, int month, int day, int hour, int minute);

// The table's state at installation: Busy 0, SlotCount 20, every slot
// free with an empty message.
void InitialiseTable(AlarmTable& table);

// A slot's DueTime, read and written in one access.
AlarmSeconds LoadDueTime(const AlarmSlot& slot);
void StoreDueTime(AlarmSlot& slot, AlarmSeconds value);

// Busy, read in one access (the checker's look at it).
bool TableBusy(const AlarmTable& table);

// Stores an alarm into the first free slot of slots 0 .. SlotCount - 1
// (at most 20): DueTime = seconds, Message = the first 60 characters of
// text and a NUL; no other slot changes. Returns the slot number, or -1
// when no slot was free or Busy stayed taken by another writer (about a
// second); nothing is stored then.
int StoreAlarm(AlarmTable& table, AlarmSeconds seconds, std::string_view text);

// The check of the table, as CHIMEBOX makes it: nothing while Busy is set;
// otherwise slots 0-19 in order, each due when its DueTime is 1 or isDue
// says so (the clock is read for each slot). In a text mode a due slot is
// shown (show returns true after its key) and freed; in another mode a due
// slot not yet pending becomes pending and signal is called once for it.
// A show that returns false found the screen no longer a text screen (the
// terminal shrank under the pop-up, which signalled already): that slot is
// pending, and the rest of the check goes on as outside a text mode.
struct AlarmCheck {
  std::function<bool(AlarmSeconds dueTime)> isDue;
  bool textMode;
  std::function<bool(int slot)> show;
  std::function<void()> signal;
};
void CheckAlarms(AlarmTable& table, const AlarmCheck& check);

}  // namespace chime
