// The list's highlight and top row under the moving keys.
#include "phonebook/phone_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace phonebook {
namespace {

using namespace common;

// The list shows 10 rows, so for 30 entries the top stops at 20. Page keys move highlight and top
// together: three PgDn go 10/10, 20/20, then 29/20, held at the last entry.
TEST(PhoneList, KeysMoveTheHighlightAndTheTopFollows) {
  const struct {
    int count;
    std::vector<KeyCode> keys;
    int selected, top;
  } cases[] = {
      {30, {kKeyDown}, 1, 0},
      {30, {kKeyUp}, 0, 0},
      {30, {kKeyEnd, kKeyDown}, 29, 20},
      {30, {kKeyEnd, kKeyHome}, 0, 0},
      {30, {kKeyPgDn}, 10, 10},
      {30, {kKeyPgDn, kKeyPgDn, kKeyPgDn}, 29, 20},
      {30, {kKeyDown, kKeyDown, kKeyPgDn, kKeyPgUp}, 2, 0},
      {30, {kKeyEnd, kKeyPgUp}, 19, 10},
      // The highlight scrolls the list one row past the last row shown.
      {30, std::vector<KeyCode>(10, kKeyDown), 10, 1},
      {5, {kKeyPgDn}, 4, 0},
      {5, {kKeyEnd, kKeyPgUp}, 0, 0},
      {0, {kKeyDown, kKeyEnd, kKeyPgDn}, 0, 0},
  };
  for (const auto& c : cases) {
    PhoneList list(10);
    list.Reset(c.count);
    // Move must claim a moving key even where nothing moves, as Up on the first entry or any of
    // them in an empty list.
    for (KeyCode k : c.keys) EXPECT_TRUE(list.Move(k));
    EXPECT_EQ(list.Selected(), c.selected) << c.count << " entries, " << c.keys.size() << " keys";
    EXPECT_EQ(list.Top(), c.top) << c.count << " entries, " << c.keys.size() << " keys";
  }
}

TEST(PhoneList, OtherKeysAndANewListLeaveOrReset) {
  PhoneList list(10);
  list.Reset(30);
  list.Move(kKeyEnd);
  EXPECT_FALSE(list.Move('a'));
  EXPECT_FALSE(list.Move(kKeyEnter));
  EXPECT_EQ(list.Selected(), 29);
  // End left the highlight at 29; kept, it would point past the 3 new entries.
  list.Reset(3);
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_EQ(list.Top(), 0);
}

}  // namespace
}  // namespace phonebook
