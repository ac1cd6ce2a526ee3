// The console is what stands in place of the PC's display, keyboard, clock
// and speaker: the terminal back end for the real programs, the in-memory
// back end for tests. Exactly one is installed at a time; the free functions
// of text_screen.h, keyboard.h and clock.h go through it.
#pragma once

#include <cstdint>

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
  // True when a byte of a key press waits to be read; it never waits and
  // leaves the byte where it is. Cheap enough to ask between units of work.
  virtual bool KeyWaiting() = 0;
  // Waits up to ms for a key, the screen shown first; true once a byte of
  // a key waits (it stays waiting), false when ms passed without one.
  virtual bool WaitForKey(unsigned ms) = 0;
  // The next byte of a key press, waiting (screen shown) until there is
  // one. An ordinary key is one byte, its code page 437 character or
  // control code; an extended key is two: 0, then its PC scan code at the
  // next call (F1 reads as 0, 59). KeyWaiting is true between the two.
  virtual std::uint8_t ReadRawKey() = 0;
  // The local date and time now (virtual on the memory console).
  virtual LocalTime Now() = 0;
  // Shows the screen, then pauses ms milliseconds; a key typed meanwhile
  // stays waiting.
  virtual void Delay(unsigned ms) = 0;
  // Starts a tone of hz hertz that lasts until NoSound; a Sound while one
  // lasts changes it. Returns at once. A terminal has no tones: it rings its
  // bell once per tone.
  virtual void Sound(unsigned hz) = 0;
  // Ends the tone; nothing when none sounds.
  virtual void NoSound() = 0;
  // The BIOS video mode: 3 colour, 7 monochrome.
  virtual std::uint8_t VideoMode() = 0;

  // Gives the terminal back (before another program runs on it, and at the
  // end) and takes it again afterwards. Nothing for back ends without one.
  virtual void Release() {}
  virtual void Reclaim() {}
};

// Installs c (not owned; nullptr for none) and returns the one before.
Console* InstallConsole(Console* c);
Console* CurrentConsole();

}  // namespace platform
