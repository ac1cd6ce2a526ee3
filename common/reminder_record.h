// REM30.DAT, one user's reminders: a single record of 20 slots of 72 bytes,
// slot 1 first. The slots in use are the leading slots with a non-empty
// message, kept in ascending order of their sort key (reminder_order.h).
//
//   offset in slot size
//          0         4  Mark: kept for the main menu; every slot this program
//                       adds, changes or clears gets kUnreadMark
//          4         9  Date: dd/mm/yy, empty for a reminder without a date
//         13         6  Time: hh:mm, may be empty
//         19         5  Code: days of warning, four digits (0003, 0999)
//         24        48  Message: up to 47 characters; empty marks an unused
//                       slot
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace common {

constexpr std::string_view kReminderFileName = "REM30.DAT";
constexpr int kMaxReminders = 20;

constexpr std::uint32_t kUnreadMark = 0xFFFFFFFF;

constexpr int kMessageLength = 47;
constexpr int kDateLength = 8;
constexpr int kTimeLength = 5;
constexpr int kCodeLength = 4;

#pragma pack(push, 1)
struct ReminderSlot {
  platform::LeU32 Mark;
  platform::PString<kDateLength> Date;
  platform::PString<kTimeLength> Time;
  platform::PString<kCodeLength> Code;
  platform::PString<kMessageLength> Message;
};
#pragma pack(pop)
static_assert(sizeof(ReminderSlot) == 72);
static_assert(offsetof(ReminderSlot, Date) == 4 && offsetof(ReminderSlot, Time) == 13 &&
              offsetof(ReminderSlot, Code) == 19 && offsetof(ReminderSlot, Message) == 24);

using ReminderTable = std::array<ReminderSlot, kMaxReminders>;
static_assert(sizeof(ReminderTable) == 1440);

// A slot as this program clears it: kUnreadMark, the four texts empty (and
// their unused bytes zero).
ReminderSlot ClearedSlot();

// The slot's date as the list and the entry window show it: its day, month
// and year characters (1-2, 4-5, 7-8) joined as dd/mm/yy, or "" when any of
// them is missing.
std::string ShownDate(const ReminderSlot& slot);

// A slot in use holding the four texts (each cut to its field), kUnreadMark.
ReminderSlot MakeSlot(std::string_view message, std::string_view date, std::string_view time,
                      std::string_view code);

}  // namespace common
