/*
 * Shows a program's help text as a box in a corner of the screen and removes it after one key. The
 * text comes from a single provider held here, so registering another replaces it for every
 * caller. ShowHelp has the provider fill the text before it draws anything, because the number and
 * length of the lines decide the size of the box.
 */
#include "common/help_box.h"

#include <algorithm>

#include "common/centring.h"
#include "common/colour_scheme.h"
#include "common/screen.h"
#include "platform/keyboard.h"

namespace common {

namespace {
HelpProvider provider;

constexpr std::string_view kHelpCaption = " Help ";
constexpr std::string_view kPressAnyKeyCaption = " Press any key ";

int LinesInUse(const HelpText& help) {
  int n = 0;
  while (n < kHelpLines && !help.Lines[n].empty()) ++n;
  return n;
}
}  // namespace

HelpProvider SetHelpProvider(HelpProvider p) {
  HelpProvider before = std::move(provider);
  provider = std::move(p);
  return before;
}

void GetHelpText(int topic, HelpText& help) {
  if (provider) provider(topic, help);
}

void ShowHelp(int topic) {
  HelpText help;
  const DrawingState state = SaveDrawingState();
  SetCursor(false);
  {
    // The inner block ends the popup before RestoreDrawingState runs, so the screen is back before
    // the window, cursor and CurrentAttr are.
    PopupScreen popup;
    GetHelpText(topic, help);
    if (help.Style != 0) {
      ShowHelpBox(help);
      SetWindow(kWholeScreen);
      platform::ReadRawKey();
    }
  }
  RestoreDrawingState(state);
}

void ShowHelpBox(const HelpText& help) {
  const int n = LinesInUse(help);
  const int h = 2 + n;
  int w = 2;
  for (int i = 0; i < n; ++i) w = std::max(w, static_cast<int>(help.Lines[i].size()));
  const bool top = help.Style == 1 || help.Style == 2;
  const bool left = help.Style == 2 || help.Style == 4;
  // A bottom box ends on row 22 and a right-hand box in column 77. Three lines, the longest of 10
  // characters, in style 3 give h = 5 and w = 10: rows 18 to 22, columns 66 to 77.
  const int y1 = top ? 2 : 23 - h;
  const int x1 = left ? 3 : 76 - w;
  const int x2 = x1 + w + 1;
  const int y2 = y1 + h - 1;

  OpenWindow(x1, y1, x2, y2, 1, 3, ColourMode);
  if (ColourMode) {
    SetWindow(kWholeScreen);
    SetColours(1, 3);
    DrawFrame(x1, y1, x2, y2, "", 0);
  } else if (n > 0) {
    // An empty box has no inside; the window would not be set and the clear
    // would reach the whole screen.
    SetPlainColours();
    ClearWindow();
  }
  SetWindow(kWholeScreen);
  for (int i = 1; i <= n; ++i) {
    GotoXY(x1 + 1, y1 + i);
    WriteText(help.Lines[i - 1].view());
  }
  GotoXY(x1 + HalfUp((x2 - x1 - 4) / 2.0) - 1, y1);
  WriteText(kHelpCaption);
  // A narrow box in a left corner would put the caption left of column 1.
  GotoXY(std::max(1, x2 - 16), y2);
  WriteText(kPressAnyKeyCaption);
}

}  // namespace common
