/*
 * Runs a vertical menu in its own window, with or without saving the screen beneath. PickList
 * sizes the window from the title and the entries in use, then gives a Menu the geometry, colours
 * and hot keys it needs to draw a single entry. In the loop the selected entry is highlighted,
 * GetKey waits, and the entry goes back to normal before the selection moves. A hot key is turned
 * into Enter, so callers handle one way of choosing.
 */
#include "common/pick_list.h"

#include <algorithm>
#include <optional>

#include "common/key_reader.h"
#include "common/screen.h"
#include "platform/keyboard.h"

namespace common {

namespace {

// The rightmost column a pick list's right border may take.
constexpr int kRightmostBorder = 79;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool IsHotKeyCandidate(KeyCode k) {
  return (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

// The check for an empty entry comes first, so that text[0] is read only when there is a
// character.
bool HasExplicitKey(const PickEntry& entry) {
  return !entry.empty() && entry.text[0] == '#';
}

enum class Style { kNormal, kHighlighted, kMarked };

// One open list: where it stands and in which colours.
struct Menu {
  std::span<const PickEntry> entries;
  std::string hotKeys;
  // topRow is the row above the first entry, as entry i is drawn on row topRow + i.
  int x, topRow, width;
  int itemFg, hotFg, bg, highFg, highBg;

  void Draw(int i, Style style) const {
    const std::string shown(ShownText(entries[i - 1]));
    GotoXY(x + 1, topRow + i);
    switch (style) {
      case Style::kHighlighted:
        SetColours(highFg, highBg);
        break;
      case Style::kNormal:
        SetColours(itemFg, bg);
        break;
      case Style::kMarked:
        SetColours(hotFg, bg);
        break;
    }
    WriteText(shown);
    if (style == Style::kNormal) {
      // The hot key is looked up in the shown text only. An explicit key need not occur there:
      // "#1Open" shows "Open" with no letter coloured, though 1 still chooses it.
      std::size_t at = shown.find(hotKeys[i - 1]);
      if (at != std::string::npos) {
        SetColours(hotFg, bg);
        GotoXY(x + 1 + static_cast<int>(at), topRow + i);
        WriteChar(static_cast<std::uint8_t>(shown[at]));
        SetColours(itemFg, bg);
        // Back to the end of the text, where the padding below has to start.
        GotoXY(x + 1 + static_cast<int>(shown.size()), topRow + i);
      }
    }
    // Blanks to the list's width, so that a highlighted entry is a bar
    // across the whole list.
    const int pad = width - static_cast<int>(shown.size());
    if (pad > 0) WriteText(std::string(static_cast<std::size_t>(pad), ' '));
  }
};

}  // namespace

int EntriesInUse(std::span<const PickEntry> list) {
  int n = 0;
  while (n < static_cast<int>(list.size()) && !list[n].empty()) ++n;
  return n;
}

std::string_view ShownText(const PickEntry& entry) {
  std::string_view text = entry.view();
  // The start is limited to the text's size because substr throws beyond it; an entry of just "#"
  // shows as empty.
  if (HasExplicitKey(entry)) return text.substr(std::min<std::size_t>(2, text.size()));
  return text;
}

std::string PickHotKeys(std::span<const PickEntry> list) {
  const int n = EntriesInUse(list);
  std::string hotKeys;
  for (int i = 0; i < n; ++i) {
    const PickEntry& entry = list[i];
    char hot = ' ';
    // An explicit key is taken without checking the earlier ones. If two entries share a key, the
    // search in PickList finds the first.
    if (HasExplicitKey(entry)) {
      if (entry.size() >= 2) hot = entry.text[1];
    } else {
      for (char c : entry.view()) {
        if (c == ' ') continue;
        // Upper-casing both sides keeps S and s from going to different entries: "Save", "Search"
        // and "Sea" get S, e and a.
        bool taken = std::any_of(hotKeys.begin(), hotKeys.end(),
                                 [c](char h) { return Upper(h) == Upper(c); });
        if (!taken) {
          hot = c;
          break;
        }
      }
    }
    hotKeys += hot;
  }
  return hotKeys;
}

void PickList(std::span<const PickEntry> list, int x, int y, int itemFg, int hotFg, int bg,
              int frameFg, int highFg, int highBg, bool shadow, std::string_view title,
              bool saveScreen, int clockRow, const KeySet& exitKeys, int helpTopic, int& selection,
              KeyCode& key) {
  const std::uint16_t cursorShape = GetCursorShape();
  // Held in an optional so that the screen is saved only on request and can be restored at a
  // chosen point, not at the end of the function.
  std::optional<PopupScreen> popup;
  if (saveScreen) popup.emplace();

  const int n = EntriesInUse(list);
  int width = static_cast<int>(title.size());
  // Entries count at full length, including a "#" and its key, so the window can be wider than the
  // longest shown text.
  for (int i = 0; i < n; ++i) width = std::max(width, static_cast<int>(list[i].size()));
  // The right border is in column x + width + 1. With x = 65 and width = 20 it would be in column
  // 86, so x becomes 58 and the border lands in column 79.
  if (x + width > kRightmostBorder - 1) x = std::max(1, kRightmostBorder - 1 - width);
  const bool hasTitle = !title.empty();
  // A title takes two more rows inside the frame. Three entries with a title give a height of 5,
  // so the frame runs from y to y + 6 and the entries stand on rows y + 3 to y + 5.
  const int height = hasTitle ? n + 2 : n;

  Menu menu{list.first(static_cast<std::size_t>(n)),
            PickHotKeys(list),
            x,
            hasTitle ? y + 2 : y,
            width,
            itemFg,
            hotFg,
            bg,
            highFg,
            highBg};
  OpenTitledWindow(false, x, y, x + width + 1, y + height + 1, title, hasTitle, shadow, hotFg,
                   frameFg, bg);

  SetCursor(false);
  if (platform::KeyWaiting()) platform::ReadRawKey();
  key = kKeySpace;
  if (selection < 1 || selection > n) selection = 1;
  for (int i = 1; i <= n; ++i) menu.Draw(i, Style::kNormal);

  if (n == 0) {
    // Nothing to choose from: wait for a key that ends the choice.
    do {
      key = GetKey(false, clockRow, helpTopic);
    } while (key != kKeyEnter && !exitKeys.Contains(key));
  } else {
    do {
      menu.Draw(selection, Style::kHighlighted);
      key = GetKey(false, clockRow, helpTopic);
      menu.Draw(selection, Style::kNormal);
      if (key == kKeyUp) --selection;
      if (key == kKeyDown) ++selection;
      // Blank hot keys never match, since only digits and letters are looked up. A key that
      // belongs to no entry leaves the selection alone.
      if (IsHotKeyCandidate(key)) {
        const char typed = Upper(static_cast<char>(key));
        std::size_t at = 0;
        while (at < menu.hotKeys.size() && Upper(menu.hotKeys[at]) != typed) ++at;
        if (at < menu.hotKeys.size()) {
          selection = static_cast<int>(at) + 1;
          key = kKeyEnter;
        }
      }
      // The selection wraps at both ends before it is drawn again, so Draw gets a number from 1 to
      // n.
      if (selection == 0) selection = n;
      if (selection == n + 1) selection = 1;
    } while (key != kKeyEnter && !exitKeys.Contains(key));
    // The mark stays visible only without saveScreen; otherwise restoring the screen removes it
    // along with the list.
    menu.Draw(selection, Style::kMarked);
  }

  // The screen goes back first, so the cursor shape and window set next are the ones that remain.
  popup.reset();
  SetCursorShape(cursorShape);
  SetWindow(kWholeScreen);
}

}  // namespace common
