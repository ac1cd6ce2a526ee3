// The colour scheme: 32 entries in four groups of eight (main screen 0-7,
// second window 8-15, menus 16-23, entry windows 24-31). Entry 0 of a group
// is a background, the others foregrounds except the second entry of each
// highlight pair (5, 13, 21, 31), which is a background.
#pragma once

#include <array>
#include <cstdint>

namespace common {

constexpr int kColourTableSize = 32;
using ColourTableBytes = std::array<std::uint8_t, kColourTableSize>;
static_assert(sizeof(ColourTableBytes) == kColourTableSize);

// Set once at start-up (settings file or a program's own colours), read
// afterwards.
extern ColourTableBytes ColourTable;
// True for a colour display: windows get a drop shadow and help boxes a
// frame in their own colours. False: windows get a black on grey frame.
extern bool ColourMode;
// True when text memory is at B800h (set by DetectVideo through SaveScreen
// and the settings loader).
extern bool ColourAdapter;

// The monochrome scheme: each group g gets 0, 3, 14, 3, 0, 15, 0, 15, and
// ColourMode becomes false.
void SetMonoColours();

// Every entry 0, ColourMode and ColourAdapter false (a program not yet
// started; tests use it between cases).
void ResetColourScheme();

}  // namespace common
