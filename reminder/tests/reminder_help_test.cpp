/*
 * Checks the help text of each topic: its number of lines, their width of 42 characters and which
 * are blank.
 */
#include "reminder/reminder_help.h"

#include <gtest/gtest.h>

#include <string>

namespace reminder {
namespace {

// Stops at the first empty line, so a blank line inside a topic must hold spaces or the count
// would end there.
int LinesInUse(const common::HelpText& help) {
  int n = 0;
  while (n < common::kHelpLines && !help.Lines[n].empty()) ++n;
  return n;
}

TEST(ReminderHelp, ThreeTopicsTopLeftOfFullWidthLines) {
  const struct {
    int topic;
    int lines;
    const char* first;
    std::vector<int> blank;  // lines of 42 blanks, from 1
  } topics[] = {
      {1, 10, "The REMINDER utility allows you to set up ", {3, 7}},
      {2, 11, "DATE: This has to be entered in the format", {8}},
      {3, 5, "The CODE is the number of days before the ", {}},
  };
  for (const auto& t : topics) {
    SCOPED_TRACE(t.topic);
    common::HelpText help;
    GetReminderHelpText(t.topic, help);
    EXPECT_EQ(help.Style, 2);
    ASSERT_EQ(LinesInUse(help), t.lines);
    EXPECT_EQ(help.Lines[0].str(), t.first);
    for (int i = 0; i < t.lines; ++i) EXPECT_EQ(help.Lines[i].size(), 42u) << "line " << i + 1;
    // Blank lines count from 1: {3, 7} in topic 1 means Lines[2] and Lines[6].
    for (int b : t.blank) EXPECT_EQ(help.Lines[b - 1].str(), std::string(42, ' '));
  }
  for (int other : {0, 4, 255}) {
    common::HelpText help;
    GetReminderHelpText(other, help);
    EXPECT_EQ(help.Style, 0) << other;
  }
}

}  // namespace
}  // namespace reminder
