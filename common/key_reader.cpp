/*
 * Turns raw keyboard bytes into one code per key press and redraws the clock between waits. GetKey
 * alternates ShowClock with a timed wait, reads through ReadKeyCode once a key is there, and
 * starts over after F1. LastClockSecond is shared by all calls of ShowClock, which uses it to skip
 * a second already on the screen.
 */
#include "common/key_reader.h"

#include <string>

#include "common/help_box.h"
#include "common/screen.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace common {

std::uint8_t LastClockSecond = kNoClockSecond;

namespace {
// Hundredths of 0 to 99 give waits of 1000 down to 10 ms, never 0; 37 gives 630 ms.
unsigned MsToNextSecond() {
  return (100u - platform::Now().hundredths) * 10u;
}

std::string TwoDigits(int n) {
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}
}  // namespace

KeyCode ReadKeyCode(bool upperCase) {
  KeyCode key = platform::ReadRawKey();
  if (upperCase && key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
  // A zero byte with more waiting starts an extended key: 0 followed by 59 becomes 187, which is
  // F1. Upper-casing is done before this, so it cannot alter a scan code.
  if (key == 0 && platform::KeyWaiting()) {
    key = platform::ReadRawKey();
    if (key < 128) key = static_cast<KeyCode>(key + 128);
  }
  return key;
}

KeyCode GetKey(bool upperCase, int clockRow, int helpTopic) {
  for (;;) {
    // The wait sleeps until a key comes or the clock's next second.
    do {
      if (clockRow != 0) ShowClock(false, clockRow);
    } while (!platform::WaitForKey(MsToNextSecond()));
    KeyCode key = ReadKeyCode(upperCase);
    if (key != kKeyF1) return key;
    if (helpTopic != 0) {
      ShowHelp(helpTopic);
      // The second byte of an extended key that closed the box.
      if (platform::KeyWaiting()) platform::ReadRawKey();
    }
  }
}

void ShowClock(bool force, int clockRow) {
  const platform::LocalTime now = platform::Now();
  if (now.second == LastClockSecond && !force) return;
  const DrawingState state = SaveDrawingState();
  LastClockSecond = now.second;
  const std::string text =
      TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
  SetWindow(kWholeScreen);
  SetCursor(false);
  const int row = ClockScreenRow(clockRow);
  GotoXY(kClockColumn, row);
  CurrentAttr = ReadCell(kClockColumn, row).attr;
  SetForeground(14);
  WriteText(text);
  RestoreDrawingState(state);
}

void Beep() {
  platform::Sound(220);
  platform::Delay(200);
  platform::NoSound();
}

}  // namespace common
