/*
 * Passes key reads to the terminal host, and waits only while hosting.
 */
#include "chime/kit/key_input.h"

#include "chime/kit/terminal_host.h"

namespace chime::kit {

void WaitForKey() {
  if (detail::Hosting()) detail::WaitKey(-1);
}

std::string ReadKey() {
  return detail::TakeKey();
}

}  // namespace chime::kit
