// What the in-process tests of the programs share: a memory console that
// keeps what passed on screen, and a colour table that gives every role its
// own attribute, so that a test can tell the roles apart by attribute.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/colour_scheme.h"
#include "common/key_codes.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "platform/memory_console.h"
#include "platform/text_screen.h"

namespace common::testing {

// Keeps the message line at every pause of a message shown with wait, and
// the whole screen at every key byte the program reads.
class RecordingConsole : public platform::MemoryConsole {
 public:
  void Delay(unsigned ms) override {
    if (ms == kMessageWaitMs) messages.push_back(TrimRight(RowText(kMessageRow)));
    MemoryConsole::Delay(ms);
  }
  std::uint8_t ReadRawKey() override {
    ScreenImage image;
    std::copy(platform::TextMemory(), platform::TextMemory() + image.size(), image.begin());
    screensAtKeys.push_back(image);
    return MemoryConsole::ReadRawKey();
  }
  std::vector<std::string> messages;
  std::vector<ScreenImage> screensAtKeys;
};

// The screen fixture of a program run in-process on a recording console,
// with keys typed as a user types them.
class RecordingScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::InstallConsole(&keys);
  }

  // A station before the program starts again: a blank screen, nothing
  // recorded, an empty exit chain.
  void Restart() {
    BlankScreen();
    ResetScreenState();
    platform::ResetExitChain();
    platform::SetTerminator(platform::ThrowProgramEnded);
    keys.messages.clear();
    keys.screensAtKeys.clear();
  }

  // Keys as the user presses them: each after a short pause, so that a menu
  // opening finds no key waiting.
  void Press(KeyCode k) {
    keys.Idle(20);
    keys.Press(k);
  }
  void Type(std::string_view text) {
    keys.Idle(20);
    keys.Type(text);
  }

  RecordingConsole keys;
};

// Every role of the screen in its own attribute.
inline ColourTableBytes DistinctColours() {
  ColourTableBytes c{};
  const std::uint8_t main[8] = {1, 7, 14, 11, 0, 3, 0, 15};
  const std::uint8_t second[8] = {3, 0, 15, 1, 15, 4, 0, 15};
  const std::uint8_t menus[8] = {7, 0, 4, 0, 15, 1, 0, 15};
  const std::uint8_t entry[8] = {3, 0, 14, 1, 0, 15, 15, 4};
  for (int i = 0; i < 8; ++i) {
    c[i] = main[i];
    c[8 + i] = second[i];
    c[16 + i] = menus[i];
    c[24 + i] = entry[i];
  }
  return c;
}

}  // namespace common::testing
