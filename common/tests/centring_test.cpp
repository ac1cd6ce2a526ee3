/*
 * Pins the rounding of centred text: a start column that falls on a half goes right, so centre 40
 * with length 11 begins at 35, not 34.
 */
#include "common/centring.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Centring, AHalfColumnGoesRight) {
  const struct {
    double centre;
    std::size_t length;
    int column;
  } cases[] = {
      {40, 11, 35},                               // "[Reminders]": 34.5
      {40, 10, 35}, {39, 0, 39},    {4.5, 4, 3},  // a frame of odd width: 2.5
      {4.5, 5, 2},  {34.5, 11, 29},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CentredColumn(c.centre, c.length), c.column) << c.centre << " " << c.length;
  }
  EXPECT_EQ(HalfUp(5.5), 6);
  EXPECT_EQ(HalfUp(5.49), 5);
}

}  // namespace
}  // namespace common
