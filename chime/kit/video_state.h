// The screen as the BIOS data area describes it, read from the real
// terminal: a terminal of at least 80 x 25 is in an 80-column text mode,
// 3 (colour) or 7 (monochrome: NO_COLOR set, or a terminal type without
// colours); a narrower one counts as 40-column mode 1 and one that is wide
// enough but has fewer than 25 rows as graphics mode 6.
#pragma once

#include <cstdint>

namespace chime::kit {

struct VideoState {
  std::uint8_t Mode = 3;
  std::uint8_t Page = 0;
  std::uint8_t Columns = 80;
  std::uint8_t Rows = 25;  // the terminal's, at most 255
};

VideoState ReadVideoState();

}  // namespace chime::kit
