// The console is what stands in place of the PC's display, keyboard, clock
// and speaker: the terminal back end for the real programs, the in-memory
// back end for tests. Exactly one is installed at a time; the free functions
// of text_screen.h, keyboard.h and clock.h go through it.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace platform {

class Console {
 public:
  virtual ~Console() = default;

  // Shows text memory, the hardware cursor and its shape as they are now.
  virtual void Present() = 0;
  // Present, but only when the screen was last shown (or the program last
  // waited) a while ago; back ends that show nothing between waits do
  // nothing.
  virtual void PresentIfDue() {}
  virtual bool KeyWaiting() = 0;
  // Waits up to ms for a key, the screen shown first; true once a byte of
  // a key waits.
  virtual bool WaitForKey(unsigned ms) = 0;
  virtual std::uint8_t ReadRawKey() = 0;
  virtual LocalTime Now() = 0;
  virtual void Delay(unsigned ms) = 0;
  virtual void Sound(unsigned hz) = 0;
  virtual void NoSound() = 0;
  virtual std::uint8_t VideoMode() = 0;

  // Gives the terminal back (before another program runs on it, and at the
  // end) and takes it again afterwards. Nothing for back ends without one.
  virtual void Release() {}
  virtual void Reclaim() {}
};

// Installs c (not owned; nullptr for none) and returns the one before.
Console* InstallConsole(Console* c);
Console* CurrentConsole();

// The host's local time, for code without a console.
LocalTime HostNow();

// A broken-down host time in the form of the DOS clock (a leap second
// reads as 59).
LocalTime LocalTimeOf(const std::tm& tm, unsigned hundredths);

}  // namespace platform
