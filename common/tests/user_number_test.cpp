/*
 * Checks that a user number is read from decimal text, directly or from the environment, and cut
 * to its low byte.
 */
#include "common/user_number.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace common {
namespace {

// 65836 is 257 * 256 + 44, so it gives 44, and -1 wraps to 255. Text that is not wholly a number
// gives 0.
TEST(UserNumber, IsTheLowByteOfTheDecimalValue) {
  const struct {
    const char* text;
    int number;
  } cases[] = {
      {"7", 7},   {"300", 44},   {"0", 0}, {"255", 255}, {"256", 0}, {"+12", 12}, {"-1", 255},
      {"007", 7}, {"65836", 44}, {"", 0},  {"abc", 0},   {"12x", 0}, {" 7", 0},   {"-", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(UserNumberOf(c.text), c.number) << '"' << c.text << '"';
}

TEST(UserNumber, ComesFromQbxUserNoAndIsZeroWithoutIt) {
  unsetenv(kUserNumberVariable);
  EXPECT_EQ(ReadUserNumber(), 0);
  setenv(kUserNumberVariable, "300", 1);
  EXPECT_EQ(ReadUserNumber(), 44);
  setenv(kUserNumberVariable, "seven", 1);
  EXPECT_EQ(ReadUserNumber(), 0);
  unsetenv(kUserNumberVariable);
}

}  // namespace
}  // namespace common
