/*
 * Runs MenuBar with scripted keys and checks the selection, the key it returns and the bar drawn
 * on row 24. MenuBarTest sets colours that give each part its own attribute, then Keys queues the
 * input and Run makes the call. Keys has to come before Run, since MenuBar returns only after it
 * has read its keys. Selections count from 1, while the table is indexed from 0.
 */
#include "common/menu_bar.h"

#include <gtest/gtest.h>

#include "common/colour_scheme.h"
#include "common/tests/screen_fixture.h"

namespace common {
namespace {

// Colours told apart by their attribute bytes.
void SetMenuColours() {
  ColourTable[0] = 1;    // main background
  ColourTable[3] = 11;   // frame lines
  ColourTable[16] = 7;   // bar background
  ColourTable[17] = 0;   // item text
  ColourTable[18] = 4;   // hot letter
  ColourTable[20] = 15;  // highlighted item
  ColourTable[21] = 2;
}
// Each attribute is background times 16 plus foreground from the colours above: 1 and 11 give
// 0x1B, 7 and 4 give 0x74, 2 and 15 give 0x2F.
constexpr std::uint8_t kLineAttr = 0x1B;
constexpr std::uint8_t kItemAttr = 0x70;
constexpr std::uint8_t kHotAttr = 0x74;
constexpr std::uint8_t kHighAttr = 0x2F;

MenuBarTable<9> AddressBookMenu() {
  MenuBarTable<9> menu;
  const char* texts[] = {"Add",  "Update", "Delete", "Next",    "Prev",
                         "Find", "Notes",  "Codes",  "Transfer"};
  for (int i = 0; i < 9; ++i) menu[i].Text = texts[i];
  // Index 7 is Codes, which is selection 8 in the tests.
  menu[7].HasPickList = 1;
  return menu;
}

class MenuBarTest : public testing::ScreenTest {
 protected:
  // Keys typed after the menu has opened (a key waiting when it opens
  // is dropped).
  void Keys(std::initializer_list<KeyCode> codes) {
    console.Idle(10);
    for (KeyCode c : codes) console.Press(c);
  }
  void SetUp() override {
    ScreenTest::SetUp();
    SetMenuColours();
  }
  KeyCode Run(bool drawLine, bool openOnPickList, const KeySet& exits, int& selection) {
    // The start value is none of the expected keys, so a test can see when MenuBar has left it
    // alone.
    KeyCode key = 99;
    MenuBar(menu, drawLine, openOnPickList, exits, 0, selection, key);
    return key;
  }
  MenuBarTable<9> menu = AddressBookMenu();
};

TEST_F(MenuBarTest, HotKeysAreTheFirstCharactersNotTakenByEarlierItems) {
  // Next has taken the N when Notes is reached, so Notes gets its o, in the case it is written in.
  EXPECT_EQ(MenuHotKeys(menu), "AUDNPFoCT");
  MenuBarTable<4> shorter;
  shorter[0].Text = "Next";
  shorter[1].Text = "NN";  // nothing left: a blank
  shorter[2].Text = "";    // the end of the items in use
  shorter[3].Text = "Later";
  // The empty third text ends the list, so Later is not counted although it has a text.
  EXPECT_EQ(ItemsInUse(shorter), 2);
  EXPECT_EQ(MenuHotKeys(shorter), "N ");
}

TEST_F(MenuBarTest, AHotLetterOfEitherCaseChoosesItsItem) {
  for (KeyCode letter : {'o', 'O'}) {
    int selection = 1;
    Keys({letter});
    // A hot letter is reported as Enter, so callers need to look only at the selection.
    EXPECT_EQ(Run(false, false, {}, selection), kKeyEnter);
    EXPECT_EQ(selection, 7);
  }
  int selection = 2;
  Keys({'z', kKeyEnter});  // z matches nothing
  EXPECT_EQ(Run(false, false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 2);
}

TEST_F(MenuBarTest, DrawsTheBorderLineAndTheItemsWithTheirHotLetters) {
  int selection = 1;
  Keys({kKeyEsc});
  // Esc ends the menu here because it is in the exit set.
  EXPECT_EQ(Run(true, false, KeySet{kKeyEsc}, selection), kKeyEsc);
  // 180, then " Add  Update ... Transfer " (63 columns), 195 and lines to 76.
  EXPECT_EQ(Char(3, 24), 180);
  EXPECT_EQ(Attr(3, 24), kLineAttr);
  EXPECT_EQ(Text(4, 24, 63), " Add  Update  Delete  Next  Prev  Find  Notes  Codes  Transfer ");
  EXPECT_EQ(Char(67, 24), 195);
  EXPECT_EQ(Attr(67, 24), kLineAttr);
  for (int c = 68; c <= 76; ++c) EXPECT_EQ(Char(c, 24), 196) << c;
  EXPECT_EQ(Char(77, 24), ' ');
  // Notes (columns 43-49) with its o emphasised; the others plain.
  EXPECT_EQ(Char(45, 24), 'o');
  EXPECT_EQ(Attr(45, 24), kHotAttr);
  EXPECT_EQ(Attr(44, 24), kItemAttr);
  EXPECT_EQ(Attr(46, 24), kItemAttr);
  EXPECT_EQ(Attr(10, 24), kHotAttr);  // the U of Update
  EXPECT_EQ(Attr(5, 24), kHotAttr);   // Add was selected, now written back
  EXPECT_EQ(Attr(6, 24), kItemAttr);
}

TEST_F(MenuBarTest, LeftAndRightWrapAroundTheEnds) {
  int selection = 1;
  Keys({kKeyLeft, kKeyEnter});
  EXPECT_EQ(Run(false, false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 9);
  // This run starts from the 9 that the first one left in the selection.
  Keys({kKeyRight, kKeyEnter});
  EXPECT_EQ(Run(false, false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 1);
}

TEST_F(MenuBarTest, OpenOnPickListReturnsAsSoonAsTheSelectionOpensOne) {
  int selection = 7;
  Keys({kKeyRight});
  // The move from 7 to 8 lands on Codes, and the key that made the move is returned, not Enter.
  EXPECT_EQ(Run(false, true, {}, selection), kKeyRight);
  EXPECT_EQ(selection, 8);
}

TEST_F(MenuBarTest, OpenOnPickListOnSuchAnItemOnlyDrawsTheBar) {
  int selection = 8;
  // Nothing is queued, so this would fail if MenuBar waited for a key.
  EXPECT_EQ(Run(false, true, {}, selection), 99);  // no key is read, none is set
  EXPECT_EQ(selection, 8);
  EXPECT_EQ(Text(50, 24, 7), " Codes ");
  EXPECT_EQ(Attr(51, 24), kHighAttr);
}

TEST_F(MenuBarTest, AnOutOfRangeSelectionStartsOnTheFirstItem) {
  for (int start : {0, 10, -3}) {
    int selection = start;
    Keys({kKeyEnter});
    Run(false, false, {}, selection);
    EXPECT_EQ(selection, 1);
  }
}

TEST_F(MenuBarTest, AKeyWaitingWhenTheBarOpensIsDropped) {
  int selection = 1;
  console.Type("D");
  console.Press(kKeyEnter);
  // Only the D is lost: kept, it would have chosen Delete, and if Enter were dropped too there
  // would be no key left to end the menu.
  EXPECT_EQ(Run(false, false, {}, selection), kKeyEnter);
  EXPECT_EQ(selection, 1);
}

TEST_F(MenuBarTest, AVerticalExitKeyLeavesTheChosenItemHighlighted) {
  int selection = 3;
  Keys({kKeyDown});
  EXPECT_EQ(Run(false, false, KeySet{kKeyDown}, selection), kKeyDown);
  EXPECT_EQ(selection, 3);
  // The highlight covers the blank before the word as well: Add takes columns 4 to 8 and Update 9
  // to 16, so Delete starts at 17.
  EXPECT_EQ(Attr(17, 24), kHighAttr);  // Delete
  EXPECT_EQ(Attr(4, 24), kItemAttr);
}

TEST_F(MenuBarTest, ABarTooWideForTheBorderStopsAtTheScreenEdge) {
  MenuBarTable<6> wide;
  // Six items of 15 letters and two blanks need 102 columns, but only 77 are left from column 4;
  // the rest must not run on into row 25.
  for (auto& item : wide) item.Text = "ABCDEFGHIJKLMNO";
  Row(25);
  int selection = 1;
  Keys({kKeyEnter});
  KeyCode key = 0;
  MenuBar(wide, true, false, {}, 0, selection, key);
  EXPECT_EQ(Row(25), std::string(80, ' '));
}

}  // namespace
}  // namespace common
