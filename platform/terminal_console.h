// The console on a real terminal, through ncursesw.
//
// Display: text memory is shown at the terminal's top left, each cell's
// code page 437 character as its Unicode glyph, its attribute byte as a
// colour pair (16 foregrounds on 8 backgrounds in the BIOS's order; bright
// foregrounds as the bright colours where the terminal has 16, as bold where
// it has 8; bit 7 as blink). Output goes out in one burst, changed cells
// only, when the program waits for a key or pauses (Present); text written
// during long work without waits goes out at most every kRefreshMs
// (PresentIfDue, from each drawing call and KeyWaiting), counted on the
// coarse monotonic clock from the last burst or the end of the last wait,
// so that a screen drawn after a key still goes out whole. A terminal
// without colours, or NO_COLOR set, is a monochrome display (video mode 7):
// attributes then show as the monochrome adapter showed them (reverse for
// dark on light, underline for foreground 1, bold for bright, 00h and 08h
// invisible). A terminal smaller than 80 x 25 shows a short notice until it
// is resized; the program goes on with its text memory meanwhile, and keys
// typed while the notice is up are dropped with a beep, so that nothing is
// answered on a screen nobody sees. A terminal that cannot place the
// cursor (TERM=dumb) is refused as an unknown one is.
//
// Cursor: hidden when the shape's start byte has 20h set; otherwise a block
// when the start line is above the middle of the end line (the insert
// cursor), else an underline (the normal one).
//
// Keys: the terminal's bytes are read directly (not through the terminal
// library's keypad) and decoded by KeyDecoder; an ESC with nothing after it
// for kEscapeDelayMs is the Esc key.
//
// The terminal is given back (Release) with text memory shown one last
// time, its modes as they were, the cursor shown and typed-ahead input
// thrown away, so that nothing stray reaches the shell; signal_handling's
// emergency restore does the same from a signal handler.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/text_screen.h"

struct screen;

namespace platform {

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on standard input and output. nullptr, with
  // the reason in error, when the terminal cannot be used (TERM unknown).
  // Only one may be open at a time.
  static std::unique_ptr<TerminalConsole> Open(std::string& error);
  ~TerminalConsole() override;  // gives the terminal back

  void Present() override;
  void PresentIfDue() override;
  // Looks at what the terminal has sent, without waiting.
  bool KeyWaiting() override;
  bool WaitForKey(unsigned ms) override;
  std::uint8_t ReadRawKey() override;
  LocalTime Now() override { return HostNow(); }
  void Delay(unsigned ms) override;
  // Rings the terminal's bell once per tone.
  void Sound(unsigned hz) override;
  void NoSound() override;
  std::uint8_t VideoMode() override { return videoMode_; }
  void Release() override;
  void Reclaim() override;  // and redraws the whole screen

  static constexpr int kEscapeDelayMs = 20;
  // Between the bytes of one escape sequence (a slow link may split it).
  static constexpr int kSequenceDelayMs = 100;
  // Text written between waits is shown at most this often.
  static constexpr int kRefreshMs = 250;

 private:
  TerminalConsole() = default;
  bool Start(std::string& error);
  void SetUpColours();
  void RegisterTerminfoKeys();
  void CheckSize();
  void DrawNotice();
  void DrawCell(int index, std::uint8_t ch, std::uint8_t attr);
  void ShowCursorShape(std::uint16_t shape);
  // Reads what the terminal sends, waiting up to timeoutMs (-1: until
  // input or a signal arrives); decoded keys go to keys_.
  void Pump(int timeoutMs);
  void ReadInput();
  // Adds decoded keys to keys_, or drops them with a beep while the
  // terminal is too small.
  void Deliver(const KeyDecoder::Keys& keys);
  void HangUp();

  ::screen* screen_ = nullptr;
  bool active_ = false;
  std::uint8_t videoMode_ = 3;
  bool brightColours_ = false;  // 16 colours: bright foregrounds as colours
  bool pairZeroIsGreyOnBlack_ = false;
  int columns_ = 0;
  int rows_ = 0;
  bool tooSmall_ = false;
  bool hungUp_ = false;
  bool sounding_ = false;
  // The last burst, or the end of the last wait, on the coarse monotonic
  // clock (PresentIfDue's).
  std::int64_t quietSinceMs_ = 0;

  // What the terminal shows now, to send only cells that changed.
  std::array<std::uint16_t, kScreenColumns * kScreenRows> shown_{};
  bool shownValid_ = false;
  std::uint16_t shownShape_ = 0xFFFF;
  int shownColumn_ = 0;
  int shownRow_ = 0;
  const char* setShape_ = nullptr;    // terminfo Ss: cursor style
  const char* resetShape_ = nullptr;  // terminfo Se

  KeyDecoder decoder_;
  std::deque<std::uint8_t> keys_;
};

}  // namespace platform
