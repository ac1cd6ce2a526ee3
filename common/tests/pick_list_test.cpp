/*
 * Runs PickList on two small lists with scripted keys and checks the choice, the key returned and
 * the window drawn. As with the menu bar, Keys queues the input and Run then makes the call,
 * because PickList returns only after reading its keys. List numbers and selections count from 1,
 * and an empty text ends a list. PeekConsole looks at the screen during a key read, which is the
 * only time the selection bar can be seen, as the chosen entry is recoloured before the return.
 */
#include "common/pick_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/screen.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"

namespace common {
namespace {

constexpr int kItemFg = 0, kHotFg = 4, kBg = 7, kFrameFg = 1, kHighFg = 15, kHighBg = 2;
// Background times 16 plus foreground: 7 and 0 give 0x70, 7 and 4 give 0x74, 2 and 15 give 0x2F.
constexpr std::uint8_t kItemAttr = 0x70, kHotAttr = 0x74, kHighAttr = 0x2F;

using Table = PickListTable<2, 5>;

Table Lists() {
  Table t;
  // A # at the start makes the next character the hot key, and neither is shown: #XExport appears
  // as Export and is chosen with X.
  const char* first[] = {"Labels", "#XExport", "Import", "Field use", ""};
  const char* second[] = {"1 Day", "2 Days", "A very long entry of 25 ch", "", ""};
  for (int i = 0; i < 5; ++i) {
    t[0][i] = first[i];
    t[1][i] = second[i];
  }
  return t;
}

class PickListTest : public testing::ScreenTest {
 protected:
  // Keys typed after the menu has opened (a key waiting when it opens
  // is dropped).
  void Keys(std::initializer_list<KeyCode> codes) {
    console.Idle(10);
    for (KeyCode c : codes) console.Press(c);
  }
  KeyCode Run(int listNo, int x, int y, std::string_view title, bool save, const KeySet& exits,
              int& selection) {
    // The start value is none of the keys expected back.
    KeyCode key = 99;
    PickList(lists, listNo, x, y, kItemFg, kHotFg, kBg, kFrameFg, kHighFg, kHighBg, false, title,
             save, 0, exits, 0, selection, key);
    return key;
  }
  Table lists = Lists();
};

TEST_F(PickListTest, HotKeysSkipBlanksAndTakenLettersAndHonourExplicitKeys) {
  PickListTable<1, 6> t;
  const char* entries[] = {"Alpha", "apple", "#XExport", "Xray", "  b", "###"};
  for (int i = 0; i < 6; ++i) t[0][i] = entries[i];
  // Case does not matter for taken letters: apple loses its a to Alpha and gets p, and Xray loses
  // X to the explicit key and gets r. Blanks are passed over, and in the last entry the second #
  // is the key and the third is the text.
  EXPECT_EQ(PickHotKeys(t[0]), "ApXrb#");
  EXPECT_EQ(ShownText(t[0][2]), "Export");
  EXPECT_EQ(ShownText(t[0][5]), "#");
  EXPECT_EQ(EntriesInUse(lists[0]), 4);
}

TEST_F(PickListTest, AnExplicitHotKeyChoosesItsEntryWithoutShowingTheKey) {
  int selection = 1;
  Keys({'x'});
  EXPECT_EQ(Run(1, 10, 5, "", false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 2);
  // Entries from (11, 6); Export is marked as the choice, and its X was
  // never emphasised since it is not in the shown text.
  EXPECT_EQ(Text(11, 7, 9), "Export   ");
  EXPECT_EQ(Attr(11, 7), kHotAttr);
  EXPECT_EQ(Text(11, 6, 9), "Labels   ");
  EXPECT_EQ(Attr(11, 6), kHotAttr);  // L, the hot key of Labels
  EXPECT_EQ(Attr(12, 6), kItemAttr);
  EXPECT_EQ(Attr(11, 8), kHotAttr);  // the I of Import
  // The window: 9 columns inside, for "Field use", the widest text.
  EXPECT_EQ(Char(10, 5), 218);
  // The left border in column 10, nine columns of text and the right border end in column 20; four
  // entries below row 5 put the bottom border on row 10.
  EXPECT_EQ(Char(20, 5), 191);
  EXPECT_EQ(Char(20, 10), 217);
}

TEST_F(PickListTest, UpAndDownMoveAndWrapAroundTheEnds) {
  int selection = 1;
  Keys({kKeyUp, kKeyEnter});
  EXPECT_EQ(Run(1, 10, 5, "", false, {}, selection), kKeyEnter);
  // The wrap goes to the fourth entry, the last one in use, and not to the empty fifth. From there
  // two steps down lead over 1 to 2.
  EXPECT_EQ(selection, 4);
  Keys({kKeyDown, kKeyDown, kKeyEnter});
  EXPECT_EQ(Run(1, 10, 5, "", false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 2);
}

TEST_F(PickListTest, DigitsAreHotKeysToo) {
  int selection = 1;
  Keys({'2'});
  EXPECT_EQ(Run(2, 10, 5, "", false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 2);
}

TEST_F(PickListTest, AListTooWideForItsPlaceMovesLeft) {
  int selection = 1;
  Keys({kKeyEnter});
  // Left at column 60, the right border would fall in column 87, beyond the screen.
  Run(2, 60, 5, "", false, {}, selection);
  // 26 columns wide: x becomes 78 - 26 = 52, the right border column 79.
  EXPECT_EQ(Char(52, 5), 218);
  EXPECT_EQ(Char(79, 5), 191);
  EXPECT_EQ(Char(80, 5), ' ');
  EXPECT_EQ(Text(53, 8, 26), "A very long entry of 25 ch");
}

TEST_F(PickListTest, EscEndsTheChoiceOnlyWhenItIsAnExitKey) {
  int selection = 3;
  Keys({kKeyEsc, kKeyEnter});
  EXPECT_EQ(Run(1, 10, 5, "", false, {}, selection), kKeyEnter);
  // An empty script shows that the Esc was read and ignored, and that Enter ended the choice.
  EXPECT_TRUE(console.ScriptEmpty());
  Keys({kKeyEsc});
  EXPECT_EQ(Run(1, 10, 5, "", false, KeySet{kKeyEsc}, selection), kKeyEsc);
  EXPECT_EQ(selection, 3);
}

TEST_F(PickListTest, ATitleSitsInABarAboveTheEntries) {
  int selection = 1;
  Keys({kKeyEnter});
  Run(1, 10, 5, "Transfer", false, {}, selection);
  EXPECT_EQ(Text(11, 6, 8), "Transfer");
  EXPECT_EQ(Char(10, 7), 195);
  // The title and the line under it take rows 6 and 7, so the entries start two rows lower than
  // without a title.
  EXPECT_EQ(Text(11, 8, 6), "Labels");
  EXPECT_EQ(Char(10, 12), 192);  // four entries and the title bar
}

TEST_F(PickListTest, SavingTheScreenLeavesScreenCursorAndTheCallersImageAsTheyWere) {
  WriteAt(1, 1, "the caller's screen");
  SaveScreen();
  const ScreenImage callersImage = SavedScreen;
  // This makes the screen differ from the saved image, so that mixing up the two would be noticed.
  WriteAt(1, 2, "drawn since");
  const ScreenImage before = Screen();
  SetCursorShape(0x0107);
  SetWindow(3, 3, 30, 10);
  int selection = 1;
  Keys({kKeyDown, kKeyEnter});
  Run(1, 10, 5, "Transfer", true, {}, selection);
  EXPECT_TRUE(SameScreen(before, Screen()));
  EXPECT_TRUE(SameScreen(callersImage, SavedScreen));
  EXPECT_EQ(GetCursorShape(), 0x0107);
  // The window is not put back: it was 3,3 to 30,10 before the call and is the full screen after
  // it.
  EXPECT_EQ(CurrentWindow().x1, 1);
  EXPECT_EQ(CurrentWindow().y2, 25);
}

// The in-memory console, calling back at every key byte read.
class PeekConsole : public platform::MemoryConsole {
 public:
  std::uint8_t ReadRawKey() override {
    // The callback runs before the byte is returned, so it sees the screen as it stands while the
    // list waits.
    if (peek) peek();
    return MemoryConsole::ReadRawKey();
  }
  std::function<void()> peek;
};

TEST_F(PickListTest, TheSelectedEntryIsABarAcrossTheWholeList) {
  PeekConsole peeking;
  platform::InstallConsole(&peeking);
  std::vector<std::string> attrs;
  peeking.peek = [&] {
    std::string row;
    // Labels has six letters, so columns 17 and 18 are padding and show that the bar goes on past
    // the text.
    for (int c = 11; c <= 18; ++c) row += peeking.AttrAt(c, 6) == kHighAttr ? 'H' : '.';
    attrs.push_back(row);
  };
  peeking.Idle(10);
  peeking.Press(kKeyEnter);
  int selection = 1;
  KeyCode key = 0;
  PickList(lists, 1, 10, 5, kItemFg, kHotFg, kBg, kFrameFg, kHighFg, kHighBg, false, "", false, 0,
           {}, 0, selection, key);
  // Enter is one byte and the pause keeps it from waiting at the opening, so exactly one read is
  // expected. The check is fatal because the next line uses the first element.
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(attrs[0], "HHHHHHHH");
  EXPECT_EQ(peeking.AttrAt(11, 6), kHotAttr);  // marked as the choice afterwards
  EXPECT_EQ(peeking.AttrAt(18, 6), kHotAttr);
}

}  // namespace
}  // namespace common
