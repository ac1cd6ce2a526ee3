// Context help: F1 in any wait for a key opens a box of up to 20 lines for
// the current topic in a corner of the screen; any key closes it and the
// screen is as before. The texts belong to each program, which registers a
// provider.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pstring.h"

namespace common {

constexpr int kHelpLines = 20;
constexpr int kHelpLineWidth = 75;

// Placement styles: 0 no help, 1 top right, 2 top left, 3 bottom right,
// 4 bottom left; any other value as 3.
#pragma pack(push, 1)
struct HelpText {
  std::array<platform::PString<kHelpLineWidth>, kHelpLines> Lines;
  std::uint8_t Style = 0;
};
#pragma pack(pop)
static_assert(sizeof(HelpText) == kHelpLines * (kHelpLineWidth + 1) + 1);

// Fills help for topic (1-255). A topic without text leaves Style at 0.
using HelpProvider = std::function<void(int topic, HelpText& help)>;

// Registers the program's provider (an empty one for none) and returns the
// one before.
HelpProvider SetHelpProvider(HelpProvider provider);
// Asks the registered provider; without one, Style stays 0.
void GetHelpText(int topic, HelpText& help);

// The whole help sequence: asks the provider; for a style other than 0
// shows the box and waits for one key byte, which is dropped. Afterwards
// the screen, SavedScreen, the window, cursor, cursor shape and CurrentAttr
// are as before.
void ShowHelp(int topic);

// Draws the box for a filled help text: the lines up to the first empty one,
// blue on cyan, framed (colour display: blue frame and a shadow; monochrome:
// black on grey), " Help " in the top border and " Press any key " in the
// bottom border. Leaves the whole screen as the current window.
void ShowHelpBox(const HelpText& help);

}  // namespace common
