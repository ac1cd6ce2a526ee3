/*
 * Feeds byte streams to a scanner and checks two results: the length up to the last point outside
 * an escape sequence or UTF-8 character, and the drawing modes left in force. The scanner keeps
 * its state between Scan calls, so a sequence may start in one buffer and end in the next. The
 * tests that don't split a stream use a fresh scanner for each one.
 */
#include "chime/kit/output_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace chime::kit::detail {
namespace {

struct Case {
  std::string stream;
  std::size_t boundary;  // bytes up to the last ground-state point
};

// In "ab", ESC[31m, "c", ESC[?25 the bytes 2 + 5 + 1 give 8; the open sequence after them doesn't
// count.
TEST(OutputScanner, FindsTheLastPointBetweenSequences) {
  const Case cases[] = {
      {"plain text", 10},
      {"ab\x1b", 2},
      {"ab\x1b[3", 2},
      {"ab\x1b[31m", 7},
      {"ab\x1b[31mc\x1b[?25", 8},
      {"\x1b]0;title\x07x", 11},
      {"\x1b]0;title", 0},
      {"\x1b]0;title\x1b\\", 11},
      {"\x1bP1$r\x1b", 0},
      {"\x1b(0qq", 5},
      {"\xe2\x94", 0},       // half of a box character
      {"a\xe2\x94\x80", 4},  // all of it
      {"\x1b[1;2\x18z", 7},  // CAN ends the sequence
  };
  for (const Case& c : cases) {
    OutputScanner s;
    EXPECT_EQ(s.Scan(reinterpret_cast<const std::uint8_t*>(c.stream.data()), c.stream.size()),
              c.boundary)
        << testing::PrintToString(c.stream);
  }
}

TEST(OutputScanner, ASequenceSplitAcrossReadsEndsInTheSecond) {
  OutputScanner s;
  std::string a = "x\x1b[3", b = "1mtext";
  EXPECT_EQ(s.Scan(reinterpret_cast<const std::uint8_t*>(a.data()), a.size()), 1u);
  EXPECT_FALSE(s.AtGround());
  // The count is relative to this buffer: 6, not 10.
  EXPECT_EQ(s.Scan(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()), b.size());
  EXPECT_TRUE(s.AtGround());
}

DrawingModes After(const std::string& stream) {
  OutputScanner s;
  s.Scan(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
  return s.Modes();
}

TEST(OutputScanner, FollowsTheModesThatChangeDrawing) {
  EXPECT_EQ(After("\x1b(0").g0, '0');
  EXPECT_EQ(After("\x1b(0\x1b(B").g0, 'B');
  EXPECT_EQ(After("\x1b)0").g1, '0');
  EXPECT_TRUE(After("\x0e").shifted);
  EXPECT_FALSE(After("\x0e\x0f").shifted);
  EXPECT_TRUE(After("\x1b[?6h").origin);
  EXPECT_TRUE(After("\x1b[?1;6h").origin);
  EXPECT_FALSE(After("\x1b[?6h\x1b[?6l").origin);
  EXPECT_FALSE(After("\x1b[6h").origin);  // not the private mode
  EXPECT_TRUE(After("\x1b[4h").insert);
  EXPECT_FALSE(After("\x1b[?4h").insert);
  DrawingModes m = After("\x1b[5;20r");
  EXPECT_EQ(m.top, 5);
  EXPECT_EQ(m.bottom, 20);
  EXPECT_EQ(After("\x1b[5;20r\x1b[r").top, 0);
  // Save and restore, soft and hard reset.
  EXPECT_EQ(After("\x1b(0\x1b"
                  "7\x1b(B\x1b"
                  "8")
                .g0,
            '0');
  DrawingModes reset = After("\x1b(0\x1b[4h\x1b[?6h\x1b[!p");
  EXPECT_EQ(reset.g0, 'B');
  EXPECT_FALSE(reset.insert);
  EXPECT_FALSE(reset.origin);
  // The literal is split because c is a hex digit and would otherwise join the \x1b escape.
  EXPECT_EQ(After("\x0e\x1b"
                  "c")
                .shifted,
            false);
}

}  // namespace
}  // namespace chime::kit::detail
