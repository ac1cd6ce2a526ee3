/*
 * Tries both matchers on good lines and on lines wrong in one detail, such as lower-case digits, a
 * short offset, a bare line feed or a second line.
 */
#include "common/tests/error_log_line.h"

#include <gtest/gtest.h>

namespace common::testing {
namespace {

TEST(ErrorLogLineMatcher, TakesAnyLocationAndNothingElse) {
  const struct {
    const char* text;
    bool matches;
  } cases[] = {
      {"QBX Error 100 in Calendar at 0000:0000\r\n", true},
      {"QBX Error 100 in Calendar at 1A2B:FFFF\r\n", true},
      {"QBX Error 100 in Calendar at 1a2b:ffff\r\n", false},
      {"QBX Error 100 in Calendar at 1A2B-FFFF\r\n", false},
      {"QBX Error 100 in Calendar at 1A2B:FFF\r\n", false},
      {"QBX Error 101 in Calendar at 1A2B:FFFF\r\n", false},
      {"QBX Error 100 in Reminder at 1A2B:FFFF\r\n", false},
      {"QBX Error 100 in Calendar at 1A2B:FFFF\n", false},
      {"QBX Error 100 in Calendar at 1A2B:FFFF\r\nQBX Error 100 in Calendar at 1A2B:FFFF\r\n",
       false},
  };
  // Calendar and Reminder are equally long, as are 100 and 101, so those rows get past the length
  // test and fail on the leading text.
  for (const auto& c : cases)
    EXPECT_EQ(IsErrorLogLine(c.text, 100, "Calendar"), c.matches) << c.text;
  EXPECT_TRUE(IsRuntimeErrorReport("Runtime error 5 at 0012:3ABC.\n", 5));
  EXPECT_FALSE(IsRuntimeErrorReport("Runtime error 5 at 0012:3ABC\n", 5));
  // Code 50 makes the text one character too long for code 5.
  EXPECT_FALSE(IsRuntimeErrorReport("Runtime error 50 at 0012:3ABC.\n", 5));
}

}  // namespace
}  // namespace common::testing
