// HOMEBOOK's help texts: every topic's lines exactly, each padded to its
// topic's width, the placement styles, and no text for any other topic.
#include "homebook/homebook_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "homebook/tests/expected_help.h"

namespace homebook {
namespace {

// The lines a box shows: up to the first empty one.
std::vector<std::string> Shown(const common::HelpText& help) {
  std::vector<std::string> lines;
  for (const auto& line : help.Lines) {
    if (line.empty()) break;
    lines.push_back(line.str());
  }
  return lines;
}

TEST(HomebookHelp, ElevenTopicsLineForLinePaddedToTheirWidths) {
  for (const testing::ExpectedTopic& t : testing::kExpectedHelp) {
    SCOPED_TRACE("topic " + std::to_string(t.topic));
    const std::vector<std::string> want = testing::ExpectedLines(t);
    common::HelpText help;
    GetHomebookHelpText(t.topic, help);
    EXPECT_EQ(help.Style, t.style);
    EXPECT_EQ(Shown(help), want);
    for (std::size_t i = want.size(); i < help.Lines.size(); ++i)
      EXPECT_TRUE(help.Lines[i].empty()) << "line " << i + 1;
  }
}

TEST(HomebookHelp, OtherTopicsGiveNoText) {
  for (int topic : {0, 12, 13, 16, 255}) {
    common::HelpText help;
    GetHomebookHelpText(topic, help);
    EXPECT_EQ(help.Style, 0) << topic;
    EXPECT_TRUE(help.Lines[0].empty()) << topic;
  }
}

}  // namespace
}  // namespace homebook
