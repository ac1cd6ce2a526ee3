/*
 * Pins the byte layout of a slot built by MakeSlot, reading the struct as raw memory so that a
 * change of field order, size or padding shows.
 */
#include "common/reminder_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

TEST(ReminderSlot, ClearedAndMadeSlotsAreByteExact) {
  const ReminderSlot slot = MakeSlot("Dentist", "05/03/93", "10:30", "0003");
  const auto* b = reinterpret_cast<const unsigned char*>(&slot);
  EXPECT_EQ(std::vector<unsigned char>(b, b + 4),
            (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
  // Each text is a length byte and its characters: 8 at offset 4 puts the date in bytes 5 to 12
  // and the next length at 13. The literal is split because a hex escape would swallow the digits
  // after it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4), 9), std::string("\x08"
                                                                              "05/03/93"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 13), 6), std::string("\x05"
                                                                               "10:30"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 19), 5), std::string("\x04"
                                                                               "0003"));
  EXPECT_EQ(b[24], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 25), 7), "Dentist");
  for (int i = 32; i < 72; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace common
