#include "platform/keyboard.h"

#include <chrono>
#include <thread>

#include "platform/console.h"

namespace platform {

bool KeyWaiting() {
  Console* c = CurrentConsole();
  return c && c->KeyWaiting();
}

bool WaitForKey(unsigned ms) {
  if (Console* c = CurrentConsole()) return c->WaitForKey(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return false;
}

// Without a console no key ever comes: Esc, so that a program reading keys
// leaves instead of waiting for good.
std::uint8_t ReadRawKey() {
  Console* c = CurrentConsole();
  return c ? c->ReadRawKey() : 27;
}

void DropTypeahead() {
  // Bounded: a console that answers by itself (no one at a keyboard)
  // always has a key waiting.
  for (int i = 0; i < kTypeaheadLimit && WaitForKey(0); ++i) ReadRawKey();
}

}  // namespace platform
