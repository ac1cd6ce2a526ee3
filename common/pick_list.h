// Pick lists: small vertical menus in a framed window, chosen with Up and
// Down or an entry's hot key, usually opened under an item of the menu bar.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/key_codes.h"
#include "common/key_set.h"
#include "platform/pstring.h"

namespace common {

// One entry of a pick list. A text that begins with "#" names its hot key
// explicitly: the second character is the key, the text from the third on
// is shown.
using PickEntry = platform::PString<30>;
static_assert(sizeof(PickEntry) == 31);

// A program's pick-list table: Lists lists of Entries entries each; those
// up to the first empty text of a list are in use. Lists are numbered from 1.
template <std::size_t Lists, std::size_t Entries>
using PickListTable = std::array<std::array<PickEntry, Entries>, Lists>;

// The entries in use: the leading entries up to the first empty text.
int EntriesInUse(std::span<const PickEntry> list);

// The hot keys of the entries in use, one per entry: the explicit "#" key,
// or else the first character of the text that is not a blank and whose
// upper-case form is not among the upper-cased hot keys of the earlier
// entries; a blank when none qualifies.
std::string PickHotKeys(std::span<const PickEntry> list);

// The text an entry shows: without a "#" prefix and its key.
std::string_view ShownText(const PickEntry& entry);

// Runs the pick list `list` in a window whose top-left corner is (x, y),
// moved left when needed so that its right border ends in column 79 or
// earlier.
// - Colours: itemFg, hotFg (hot keys, the title and the chosen entry's
//   mark), bg, frameFg, highFg on highBg for the selected entry; shadow
//   (callers pass ColourMode) adds a drop shadow.
// - title: shown in a title bar above the entries when not empty.
// - saveScreen: the screen is saved before and restored after, keeping the
//   caller's SavedScreen image.
// - clockRow, helpTopic: for GetKey.
// - selection: in, the entry to start on (1-based; out of range means the
//   first); out, the chosen or current entry.
// - key: out, 13 for Enter or a hot key (a digit or letter, either case),
//   otherwise the key of exitKeys that ended the choice.
// A key already waiting when the list opens is dropped (its first byte).
// The cursor shape is kept; the whole screen is the current window after.
void PickList(std::span<const PickEntry> list, int x, int y, int itemFg, int hotFg, int bg,
              int frameFg, int highFg, int highBg, bool shadow, std::string_view title,
              bool saveScreen, int clockRow, const KeySet& exitKeys, int helpTopic, int& selection,
              KeyCode& key);

// The same for list number listNo (from 1) of a table; a number outside the
// table shows an empty list.
template <std::size_t Lists, std::size_t Entries>
void PickList(const PickListTable<Lists, Entries>& lists, int listNo, int x, int y, int itemFg,
              int hotFg, int bg, int frameFg, int highFg, int highBg, bool shadow,
              std::string_view title, bool saveScreen, int clockRow, const KeySet& exitKeys,
              int helpTopic, int& selection, KeyCode& key) {
  std::span<const PickEntry> list;
  if (listNo >= 1 && static_cast<std::size_t>(listNo) <= Lists) list = lists[listNo - 1];
  PickList(list, x, y, itemFg, hotFg, bg, frameFg, highFg, highBg, shadow, title, saveScreen,
           clockRow, exitKeys, helpTopic, selection, key);
}

}  // namespace common
