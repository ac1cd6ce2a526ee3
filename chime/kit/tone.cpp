/*
 * Tones and pauses are waits for a key, so a key press cuts them short.
 */
#include "chime/kit/tone.h"

#include "chime/kit/terminal_host.h"

namespace chime::kit {

void Tone(unsigned, unsigned ms) {
  if (detail::WaitKey(0)) return;
  detail::Bell();
  detail::WaitKey(static_cast<int>(ms));
}

void Pause(unsigned ms) {
  detail::WaitKey(static_cast<int>(ms));
}

}  // namespace chime::kit
