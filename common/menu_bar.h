// The menu bar in the bottom border (row 24) of the main frame: the user
// moves along it with Left and Right or presses an item's hot letter, and
// Enter or the hot letter chooses. What the choice does is up to the
// program.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/key_codes.h"
#include "common/key_set.h"
#include "platform/pstring.h"

namespace common {

constexpr int kMenuBarRow = 24;
constexpr int kMenuBarColumn = 4;  // the first item's leading blank

// One item of a menu-bar table: its text and whether it opens a pick list
// (1) or not (0).
#pragma pack(push, 1)
struct MenuItem {
  platform::PString<15> Text;
  std::uint8_t HasPickList = 0;
};
#pragma pack(pop)
static_assert(sizeof(MenuItem) == 17);

// A program's menu-bar table: a fixed number of items, of which those up to
// the first empty text are in use.
template <std::size_t N>
using MenuBarTable = std::array<MenuItem, N>;

// The items in use: the leading items up to the first empty text.
int ItemsInUse(std::span<const MenuItem> menu);

// The hot keys of the items in use, one per item, as they stand in the
// texts: the first character of each text whose upper-case form is not
// already one of the earlier items' hot keys; a blank when none qualifies.
// So "Notes" after "Next" gets o.
std::string MenuHotKeys(std::span<const MenuItem> menu);

// Runs the menu bar on row 24.
// - drawLine: draws the bottom border line around the bar first.
// - openOnPickList: returns as soon as the selected item opens a pick list
//   (at once, drawing only the bar, when selection is on one already).
// - exitKeys: keys that end the choice besides Enter; helpTopic for F1.
// - selection: in, the item to start on (1-based; out of range means the
//   first); out, the chosen or current item.
// - key: out, 13 for Enter or a hot letter, otherwise the exit key or, for
//   openOnPickList, the key that moved onto the item.
// A key already waiting when the bar opens is dropped (its first byte).
void MenuBar(std::span<const MenuItem> menu, bool drawLine, bool openOnPickList,
             const KeySet& exitKeys, int helpTopic, int& selection, KeyCode& key);

}  // namespace common
