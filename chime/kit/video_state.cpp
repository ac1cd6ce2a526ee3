/*
 * Reads the terminal's size and type and classes them as a BIOS video mode.
 */
#include "chime/kit/video_state.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "chime/kit/terminal_host.h"

namespace chime::kit {

namespace {

bool Monochrome() {
  if (const char* nc = std::getenv("NO_COLOR"); nc && *nc) return true;
  const char* term = std::getenv("TERM");
  if (!term || !*term) return true;
  std::string_view t(term);
  return t == "dumb" || t.ends_with("-m") || t.ends_with("-mono") || t == "vt100" || t == "vt220";
}

}  // namespace

VideoState ReadVideoState() {
  int columns = 0, rows = 0;
  detail::TerminalSize(columns, rows);
  VideoState v;
  // Without the cap 300 columns would wrap to 44; the mode below is chosen from the uncapped
  // sizes.
  v.Columns = static_cast<std::uint8_t>(columns > 255 ? 255 : columns);
  v.Rows = static_cast<std::uint8_t>(rows > 255 ? 255 : rows);
  // Width is tested first, so 60 x 20 gives mode 1, not 6.
  if (columns < 80) {
    v.Mode = 1;
  } else if (rows < 25) {
    v.Mode = 6;
  } else {
    v.Mode = Monochrome() ? 7 : 3;
  }
  return v;
}

}  // namespace chime::kit
