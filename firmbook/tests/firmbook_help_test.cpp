/*
 * Checks the help texts that GetFirmbookHelpText fills in for a topic number. A table gives the
 * style, line count, width and opening words expected of each topic, and the loop fetches the text
 * and compares it. Every line in use must be padded to its topic's one width. Numbers without a
 * topic must leave the style at 0.
 */
#include "firmbook/firmbook_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace firmbook {
namespace {

int LinesInUse(const common::HelpText& help) {
  int n = 0;
  while (n < common::kHelpLines && !help.Lines[n].empty()) ++n;
  return n;
}

TEST(FirmbookHelp, TopicsFillTheirWidthInTheirCorner) {
  const struct {
    int topic;
    int style;
    int lines;
    std::size_t width;
    std::string first;
    std::vector<int> blank;  // lines of blanks, from 1
  } topics[] = {
      {1, 2, 17, 43, "Company address book functions are:", {2, 15}},
      {2, 2, 6, 42, "The CODES menu lists the nine code fields", {}},
      {3, 2, 5, 42, "The NAME of the code field can be up to 15", {}},
      {4, 2, 8, 42, "Each code field can have up to nine CODES.", {}},
      {5, 2, 6, 41, "The CODE can be up to 6 characters long", {}},
      {6, 2, 19, 44, "The TRANSFER menu has the following options:", {2}},
      {7, 2, 5, 42, "The FILE NAME is the name of the file that", {}},
      {8, 2, 5, 42, "By entering in SEARCH CRITERIA you can", {}},
      {10, 2, 4, 42, "The FILE NAME is the name of the file that", {}},
      {11, 2, 12, 42, "The DEFINE IMPORT/EXPORT function enables", {}},
      {12, 2, 8, 42, "To FIND a record, enter in SEARCH CRITERIA", {}},
      {13, 3, 4, 41, "This is the name that will appear on the", {}},
      {14, 2, 6, 42, "This is the full DOS path and name of the", {}},
      {15, 2, 6, 43, "Each address book or group of address books", {}},
      {16, 2, 6, 44, "The address book has been configured to use", {}},
  };
  for (const auto& t : topics) {
    SCOPED_TRACE(t.topic);
    common::HelpText help;
    GetFirmbookHelpText(t.topic, help);
    EXPECT_EQ(help.Style, t.style);
    // Asserted, since the checks below index the lines by this count.
    ASSERT_EQ(LinesInUse(help), t.lines);
    EXPECT_EQ(help.Lines[0].str().substr(0, t.first.size()), t.first);
    for (int i = 0; i < t.lines; ++i) EXPECT_EQ(help.Lines[i].size(), t.width) << "line " << i + 1;
    for (int b : t.blank) EXPECT_EQ(help.Lines[b - 1].str(), std::string(t.width, ' '));
  }
  // Find names FIRMBOOK's key fields; the menu its own commands.
  common::HelpText find, menu;
  GetFirmbookHelpText(12, find);
  // The 34 characters of text are followed by 8 blanks, which make up the topic's width of 42.
  EXPECT_EQ(find.Lines[5].str(), "Surname field or the Company field        ");
  GetFirmbookHelpText(1, menu);
  EXPECT_EQ(menu.Lines[8].str().substr(0, 12), " Notes    - ");
  EXPECT_EQ(menu.Lines[10].str().substr(0, 12), " Codes    - ");
  // 9 is a gap within the table, 0 and 17 lie just outside it, and 255 lies far beyond.
  for (int none : {0, 9, 17, 255}) {
    common::HelpText help;
    GetFirmbookHelpText(none, help);
    EXPECT_EQ(help.Style, 0) << none;
  }
}

}  // namespace
}  // namespace firmbook
