/*
 * Draws a horizontal menu on one row and runs the choice from it. MenuBar cuts the table down to
 * the items in use, works out a hot key for each, and hands both to a Bar, which derives each
 * item's column and colours from them. Its loop highlights the current item, waits in GetKey, and
 * turns the key into a new selection or an end of the choice. Drawing uses whole-screen
 * coordinates, so the window is set before anything is drawn.
 */
#include "common/menu_bar.h"

#include "common/colour_scheme.h"
#include "common/key_reader.h"
#include "common/screen.h"
#include "platform/keyboard.h"

namespace common {

namespace {

constexpr std::uint8_t kLineChar = 196;
constexpr std::uint8_t kRightTee = 180;
constexpr std::uint8_t kLeftTee = 195;
constexpr int kLineEnd = 76;  // the bar's border line ends here

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Writes at the cursor, cut at the screen's right edge: a bar too wide for
// the border must not run on into the message line.
void WriteOnBar(std::string_view text) {
  // In the last column there is room for exactly one character; past it, nothing is written.
  const int room = platform::kScreenColumns - WhereX() + 1;
  if (room > 0) WriteText(text.substr(0, static_cast<std::size_t>(room)));
}

bool IsLetter(KeyCode k) {
  return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

// MenuBar leaves the current item highlighted on these keys, as they do not move along the bar.
bool IsVerticalMove(KeyCode k) {
  return k == kKeyUp || k == kKeyPgUp || k == kKeyDown || k == kKeyPgDn;
}

// The bar as one call sees it: the items in use and their hot keys.
struct Bar {
  std::span<const MenuItem> items;
  // Holds one character per item, so position i - 1 belongs to item i here as in items.
  std::string hotKeys;

  // Each item takes its text plus a blank on either side. With "Next" and "Notes", item 1 starts
  // in column 4 and item 2 in column 4 + 6 = 10.
  int Column(int selection) const {
    int column = kMenuBarColumn;
    for (int i = 1; i < selection; ++i) column += static_cast<int>(items[i - 1].Text.size()) + 2;
    return column;
  }

  void DrawItem(int i, bool highlighted) const {
    const std::string text = items[i - 1].Text.str();
    const int column = Column(i);
    if (column > platform::kScreenColumns) return;
    GotoXY(column, kMenuBarRow);
    if (highlighted) {
      SetColours(ColourTable[20], ColourTable[21]);
    } else {
      SetColours(ColourTable[17], ColourTable[16]);
    }
    WriteOnBar(" " + text + " ");
    if (highlighted) return;
    // The hot key as it stands in the text, case and all.
    std::size_t at = text.find(hotKeys[i - 1]);
    if (at == std::string::npos || column + 1 + static_cast<int>(at) > platform::kScreenColumns) {
      return;
    }
    SetColours(ColourTable[18], ColourTable[16]);
    // The extra 1 skips the item's leading blank: the o of "Notes" in an item starting in column
    // 10 is at position 1 and so lands in column 12.
    GotoXY(column + 1 + static_cast<int>(at), kMenuBarRow);
    WriteOnBar(text.substr(at, 1));
  }

  void Draw(int selection) const {
    for (int i = 1; i <= static_cast<int>(items.size()); ++i) DrawItem(i, i == selection);
  }

  bool OpensPickList(int selection) const {
    return selection >= 1 && selection <= static_cast<int>(items.size()) &&
           items[selection - 1].HasPickList != 0;
  }
};

void DrawBorderLine(int barWidth) {
  GotoXY(kMenuBarColumn - 1, kMenuBarRow);
  SetColours(ColourTable[3], ColourTable[0]);
  WriteChar(kRightTee);
  SetColours(ColourTable[17], ColourTable[16]);
  WriteOnBar(std::string(static_cast<std::size_t>(barWidth), ' '));
  SetColours(ColourTable[3], ColourTable[0]);
  // The closing tee stands right after the last item and the line fills the rest up to kLineEnd. A
  // barWidth of 13 puts the tee in column 17 and 59 line characters in columns 18 to 76.
  const int column = kMenuBarColumn + barWidth;
  if (column > platform::kScreenColumns) return;
  WriteChar(kLeftTee);
  if (column < kLineEnd)
    WriteText(
        std::string(static_cast<std::size_t>(kLineEnd - column), static_cast<char>(kLineChar)));
}

}  // namespace

int ItemsInUse(std::span<const MenuItem> menu) {
  int n = 0;
  while (n < static_cast<int>(menu.size()) && !menu[n].Text.empty()) ++n;
  return n;
}

std::string MenuHotKeys(std::span<const MenuItem> menu) {
  const int n = ItemsInUse(menu);
  std::string hotKeys;
  for (int i = 0; i < n; ++i) {
    char hot = ' ';
    for (char c : menu[i].Text.view()) {
      if (hotKeys.find(Upper(c)) == std::string::npos) {
        hot = c;
        break;
      }
    }
    // A character is added even when none qualified, which keeps the string in step with the
    // items.
    hotKeys += hot;
  }
  return hotKeys;
}

void MenuBar(std::span<const MenuItem> menu, bool drawLine, bool openOnPickList,
             const KeySet& exitKeys, int helpTopic, int& selection, KeyCode& key) {
  const int n = ItemsInUse(menu);
  Bar bar{menu.first(static_cast<std::size_t>(n)), MenuHotKeys(menu)};
  int barWidth = 0;
  for (const MenuItem& item : bar.items) barWidth += static_cast<int>(item.Text.size()) + 2;
  SetWindow(kWholeScreen);

  if (drawLine) {
    DrawBorderLine(barWidth);
    bar.Draw(selection);
  }
  // This return leaves selection and key as the caller passed them. A selection out of range does
  // not count as opening a pick list, so it goes on to the normal choice.
  if (openOnPickList && bar.OpensPickList(selection)) {
    if (!drawLine) bar.Draw(selection);
    return;
  }

  SetCursor(false);
  if (platform::KeyWaiting()) platform::ReadRawKey();
  key = kKeySpace;
  // With no items in use, selection still becomes 1; the branch below then returns before any item
  // is looked up.
  if (selection < 1 || selection > n) selection = 1;
  bar.Draw(selection);
  if (n == 0) {
    // Nothing to choose from: wait for a key that ends the choice.
    do {
      key = GetKey(false, 1, helpTopic);
    } while (key != kKeyEnter && !exitKeys.Contains(key));
    return;
  }

  do {
    bar.DrawItem(selection, true);
    key = GetKey(false, 1, helpTopic);
    if (!IsVerticalMove(key)) bar.DrawItem(selection, false);
    if (key == kKeyLeft) --selection;
    if (key == kKeyRight) ++selection;
    if (IsLetter(key)) {
      std::size_t at = 0;
      // Both sides are upper-cased, so either case of the letter chooses. A blank hot key can
      // never match, because only letters get here. A letter that matches nothing is kept as it is
      // and ends the choice only if exitKeys has it.
      while (at < bar.hotKeys.size() && Upper(bar.hotKeys[at]) != Upper(static_cast<char>(key))) {
        ++at;
      }
      if (at < bar.hotKeys.size()) {
        selection = static_cast<int>(at) + 1;
        key = kKeyEnter;
      }
    }
    // Wraps before the loop condition looks the item up. With three items, Left on the first gives
    // 0 and then 3, and Right on the third gives 4 and then 1.
    if (selection == 0) selection = n;
    if (selection == n + 1) selection = 1;
  } while (key != kKeyEnter && !exitKeys.Contains(key) &&
           !(openOnPickList && bar.OpensPickList(selection)));

  // After a vertical exit key the bar stays with its current item highlighted; after other keys
  // the loop has already drawn that item in its normal colours.
  if (IsVerticalMove(key)) bar.Draw(selection);
}

}  // namespace common
