// The speaker. On a terminal a tone rings its bell once. Both end early
// when a key is waiting, and leave it waiting.
#pragma once

namespace chime::kit {

void Tone(unsigned hz, unsigned ms);
void Pause(unsigned ms);

}  // namespace chime::kit
