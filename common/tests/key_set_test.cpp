/*
 * Checks at compile time and at run time that a KeySet holds the right byte codes and that its
 * operators combine sets as expected.
 */
#include "common/key_set.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(KeySetTest, HoldsEveryCodeFrom0To255AcrossItsWords) {
  constexpr KeySet s = KeySet{0, 63, 64, 127, 128, 191, 192, 255};
  // The counter is an int because a byte could never reach 256. The listed codes lie on both sides
  // of each 64-bit boundary.
  for (int c = 0; c < 256; ++c) {
    bool listed =
        c == 0 || c == 63 || c == 64 || c == 127 || c == 128 || c == 191 || c == 192 || c == 255;
    EXPECT_EQ(s.Contains(static_cast<std::uint8_t>(c)), listed) << c;
  }
  static_assert(KeySet::All().Contains(255) && KeySet::All().Contains(0));
  static_assert(KeySet::Range(5, 4).Empty());
}

TEST(KeySetTest, CombinesRangesListsAndCharacters) {
  constexpr KeySet digits = KeySet::Range('0', '9');
  constexpr KeySet s = (digits | KeySet::Of("/-.")) - KeySet{'5'};
  EXPECT_TRUE(s.Contains('0') && s.Contains('9') && s.Contains('-') && s.Contains('/'));
  // The colon is the code just after 9, so it shows a range running one too far.
  EXPECT_FALSE(s.Contains('5') || s.Contains('a') || s.Contains(':'));
  EXPECT_EQ(s & digits, digits - KeySet{'5'});
  KeySet k;
  // The range ends at the highest byte value, where a byte counter would wrap to 0.
  k.AddRange(250, 255).Remove(252);
  EXPECT_TRUE(k.Contains(255) && !k.Contains(252) && !k.Contains(249));
}

}  // namespace
}  // namespace common
