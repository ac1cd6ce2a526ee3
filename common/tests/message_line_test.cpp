/*
 * Checks the text, colours, sound and timing of errors, messages and prompts on row 25. The
 * console's clock moves only by the delays and tones of the calls, so elapsed time shows exactly
 * how long each one held the program. The tests set a small window first where they check that the
 * caller's window comes back.
 */
#include "common/message_line.h"

#include <string>

#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"

namespace common {
namespace {

using MessageLine = testing::ScreenTest;

TEST_F(MessageLine, ErrorWithoutWaitStaysAndReturnsAfterTheBeep) {
  SetWindow(5, 5, 20, 10);
  CurrentAttr = 0x1B;
  // The last cell of the row gets a foreign colour, so the check of column 80 below proves that
  // the clearing reaches it.
  platform::TextMemory()[platform::CellOffset(80, 25) + 1] = 0x70;
  ShowError("Record not found", false);
  EXPECT_EQ(Row(25), " Record not found " + Spaces(62));
  EXPECT_EQ(Attr(1, 25), 0x4E);
  EXPECT_EQ(Attr(18, 25), 0x4E);
  EXPECT_EQ(Attr(19, 25), 0x04) << "the rest of the row is cleared red on black";
  EXPECT_EQ(Attr(80, 25), 0x04);
  ASSERT_EQ(console.Tones().size(), 1u);
  EXPECT_EQ(console.Tones()[0].hz, 220u);
  // These are the 200 ms of the beep alone; without the wait nothing is added.
  EXPECT_EQ(console.ElapsedMs(), 200u);
  EXPECT_EQ(CurrentAttr, 0x1B);
  EXPECT_EQ(CurrentWindow().x1, 5);
}

TEST_F(MessageLine, MessageWithWaitGoesAfterThreeSeconds) {
  ShowMessage("Saved", true);
  EXPECT_EQ(console.ElapsedMs(), 3000u);
  EXPECT_TRUE(console.Tones().empty());
  EXPECT_EQ(Row(25), Spaces(80));
  EXPECT_EQ(Attr(1, 25), 0x04);
  ShowMessage("Saved", false);
  EXPECT_EQ(Text(1, 25, 7), " Saved ");
  EXPECT_EQ(Attr(2, 25), 0x0E);
}

TEST_F(MessageLine, LongTextsAreCutTo77) {
  const std::string text = std::string(77, 'a') + "bcd";
  ShowMessage(text, false);
  // One blank, 77 letters and the closing blank make 79 columns; the last blank is the cleared
  // column 80.
  EXPECT_EQ(Row(25), " " + std::string(77, 'a') + "  ");
  ShowPrompt(text);
  EXPECT_EQ(Row(25), " " + std::string(77, 'a') + "  ");
}

TEST_F(MessageLine, PromptIsPaddedAndLeavesTheAnswerColours) {
  SetWindow(3, 3, 30, 8);
  ShowPrompt("Name");
  EXPECT_EQ(Row(25), " Name" + Spaces(75));
  EXPECT_EQ(Attr(71, 25), 0x0E) << "padded up to column 71";
  EXPECT_EQ(Attr(72, 25), 0x04);
  // This colour is left set on purpose for the answer typed next, while the window is restored.
  EXPECT_EQ(CurrentAttr, 0x0C);
  EXPECT_EQ(CurrentWindow().x1, 3);
  EXPECT_TRUE(console.Tones().empty());
}

TEST_F(MessageLine, ClearStatusLineBlanksRow25) {
  ShowError("x", false);
  GotoXY(10, 10);
  ClearStatusLine();
  EXPECT_EQ(Row(25), Spaces(80));
  EXPECT_EQ(Attr(40, 25), 0x04);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

}  // namespace
}  // namespace common
