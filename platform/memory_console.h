// The in-memory console for tests: keys come from a script, time is virtual
// (pauses and idle polls advance it instead of sleeping), every cell can be
// read from text memory, tones are recorded. A program that waits for a key
// the script does not hold fails the test (ScriptExhausted) instead of
// hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Tone {
  unsigned hz;
  std::uint64_t startMs;     // virtual time the tone began
  std::uint64_t durationMs;  // until NoSound
};

class MemoryConsole : public Console {
 public:
  // Virtual time starts at `start` (default: Monday 21 December 1992, 10:00).
  explicit MemoryConsole(LocalTime start = {1992, 12, 21, 1, 10, 0, 0, 0});
  ~MemoryConsole() override;  // uninstalls itself if installed

  // Script. Keys are bytes as the BIOS delivers them.
  void Type(std::string_view chars);          // each byte an ordinary key
  void PressExtended(std::uint8_t scanCode);  // 0, then the scan code
  // A one-byte key code as the programs see it: 187 and above are extended
  // keys (scan code = code - 128), below that ordinary characters.
  void Press(std::uint8_t code);
  // The script holds no key for ms of virtual time (the clock runs on).
  void Idle(unsigned ms);
  bool ScriptEmpty() const { return script_.empty(); }

  // Virtual time since start, in milliseconds.
  std::uint64_t ElapsedMs() const { return nowMs_; }
  void SetVideoMode(std::uint8_t mode) { videoMode_ = mode; }

  // Screen inspection (screen coordinates from 1).
  std::string RowText(int row) const;  // 80 characters (code page 437 bytes)
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  std::string RowAttrs(int row) const;  // the 80 attribute bytes of a row
  int Presents() const { return presents_; }
  const std::vector<Tone>& Tones() const { return tones_; }
  // How often the terminal was handed to another program and taken back.
  int Releases() const { return releases_; }
  int Reclaims() const { return reclaims_; }

  void Present() override;
  bool KeyWaiting() override;
  // One look, as KeyWaiting: virtual time moves on by kPollMs, not ms, so
  // that a clock drawn while a program waits advances as it would.
  bool WaitForKey(unsigned) override { return KeyWaiting(); }
  std::uint8_t ReadRawKey() override;
  LocalTime Now() override;
  void Delay(unsigned ms) override;
  void Sound(unsigned hz) override;
  void NoSound() override;
  std::uint8_t VideoMode() override { return videoMode_; }
  void Release() override { ++releases_; }
  void Reclaim() override { ++reclaims_; }

  // Polls with nothing scripted advance the clock by this much; after
  // kMaxIdleMs of virtual time without a key the script counts as exhausted.
  static constexpr unsigned kPollMs = 10;
  static constexpr std::uint64_t kMaxIdleMs = 10 * 60 * 1000;

 private:
  struct Event {
    bool idle;
    std::uint8_t byte;
    std::uint64_t untilMs;  // for idle events, set when the event is reached
    unsigned ms;
  };
  void Advance(std::uint64_t ms);
  bool FrontReady();

  std::int64_t startEpochSeconds_;
  std::uint64_t nowMs_ = 0;
  std::uint64_t idleSinceMs_ = 0;
  std::deque<Event> script_;
  std::vector<Tone> tones_;
  bool sounding_ = false;
  std::uint8_t videoMode_ = 3;
  int presents_ = 0;
  int releases_ = 0;
  int reclaims_ = 0;
};

}  // namespace platform
