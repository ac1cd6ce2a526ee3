// The main menu's table of programs: each entry names what it starts, how
// the menu shows it and how messages name it. The menu is a pick list, so
// each entry's hot key is its first letter not taken by an entry above it.
#pragma once

#include <array>
#include <iterator>
#include <string_view>

#include "common/pick_list.h"

namespace quillbox {

struct ProgramEntry {
  std::string_view text;     // the entry as the menu shows it
  std::string_view program;  // the executable's name
  std::string_view name;     // the program's name in messages
  bool withDataDir;          // started with "/D" and DataPath, as the address books are
  bool rereadsReminders;     // the due reminders are read again after it
};

inline constexpr ProgramEntry kPrograms[] = {
    {"Company Address Book", "firmbook", "Firmbook", true, false},
    {"Private Address Book", "homebook", "Homebook", true, false},
    {"Phone Book", "phonebook", "Phonebook", false, false},
    {"Reminders", "reminder", "Reminder", false, true},
    {"Set Alarm", "alarm", "SetAlarm", false, false},
    {"Calendar", "calendar", "Calendar", false, false},
};
inline constexpr int kProgramCount = static_cast<int>(std::size(kPrograms));

// The entry after the programs: signing off, or leaving when nobody signed
// on. Its hot key is named ("#"), since S is Set Alarm's.
inline constexpr std::string_view kSignOffEntry = "#OSign Off";
inline constexpr std::string_view kLeaveEntry = "Leave";

// The pick list: the programs, then kSignOffEntry (signedOn) or kLeaveEntry.
using MenuList = std::array<common::PickEntry, kProgramCount + 1>;
MenuList MakeMenuList(bool signedOn);

// The program of a pick-list selection (from 1); nullptr for the last entry
// or one out of range.
const ProgramEntry* ProgramOf(int selection);

}  // namespace quillbox
