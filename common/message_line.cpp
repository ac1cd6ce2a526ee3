/*
 * Writes one-line texts on the bottom row and gives the caller's window back afterwards. Errors
 * and messages share ShowOnMessageLine, which also restores CurrentAttr, while ShowPrompt leaves
 * its own colours set on purpose.
 */
#include "common/message_line.h"

#include <algorithm>
#include <string>

#include "common/key_reader.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/clock.h"

namespace common {

namespace {
constexpr int kPromptEndColumn = 71;

std::string_view Shown(std::string_view text) {
  return text.substr(0, std::min<std::size_t>(text.size(), kMessageWidth));
}

void ShowOnMessageLine(std::string_view text, bool wait, int bg) {
  const std::uint8_t attr = CurrentAttr;
  const WindowRect window = CurrentWindow();
  // GotoXY must count from the screen's corner, so the whole screen is made current before the row
  // is cleared. ClearStatusLine changes CurrentAttr, so the text colours are set after it.
  SetWindow(kWholeScreen);
  ClearStatusLine();
  GotoXY(1, kMessageRow);
  SetColours(14, bg);
  WriteText(" ");
  WriteText(Shown(text));
  WriteText(" ");
  if (wait) {
    platform::Delay(kMessageWaitMs);
    ClearStatusLine();
  }
  SetWindow(window);
  CurrentAttr = attr;
}
}  // namespace

void ShowError(std::string_view text, bool wait) {
  Beep();
  ShowOnMessageLine(text, wait, 4);
}

void ShowMessage(std::string_view text, bool wait) {
  ShowOnMessageLine(text, wait, 0);
}

void ShowPrompt(std::string_view text) {
  const WindowRect window = CurrentWindow();
  SetWindow(kWholeScreen);
  ClearStatusLine();
  GotoXY(1, kMessageRow);
  SetColours(14, 0);
  const std::string_view shown = Shown(text);
  WriteText(" ");
  WriteText(shown);
  // A text of 20 characters fills columns 2 to 21, and 50 blanks reach column 71. From 69
  // characters on, a single blank follows.
  WriteText(Spaces(std::max(1, kPromptEndColumn - 1 - static_cast<int>(shown.size()))));
  SetWindow(window);
  SetColours(12, 0);
}

void ClearStatusLine() {
  GotoXY(1, kMessageRow);
  SetColours(4, 0);
  ClearToEol();
}

}  // namespace common
