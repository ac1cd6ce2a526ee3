// Turns what a terminal sends for key presses (UTF-8 text and escape
// sequences) into what the PC's BIOS keyboard function 00h delivered: an
// ordinary key is its byte, an extended key is 0 followed by its scan code.
//
// Understood: the xterm and tmux forms (CSI and SS3, with a modifier
// parameter such as "ESC [ 1 ; 5 P" or "ESC [ 15 ; 2 ~"), the rxvt and Linux
// console forms ("ESC [ [ A", "ESC [ 11 ~", "ESC [ 2 $", "ESC O a"), and any
// sequence registered with AddSequence (the terminal's terminfo keys). Alt
// held down arrives as ESC before the key. Esc alone is an ESC with nothing
// after it for a short while: the caller then calls Timeout.
//
// The keys are those of function 00h, the one the programs read through:
// F1-F10 plain and with Shift, Ctrl or Alt (Alt over Ctrl over Shift, as the
// BIOS ranked them); Home, End, PgUp, PgDn, the arrows, Ins and Del; Ctrl with
// Home, End, PgUp, PgDn, Left and Right; Shift-Tab; Alt with letters, digits,
// "-" and "="; Ctrl-letters 1-26, Enter 13 (CR or LF), Backspace 8 (BS or
// DEL), Tab 9, Esc 27, Ctrl-@ as 0, 3. Keystrokes that function 00h threw
// away (F11 and F12, Ctrl with Up, Down, Ins or Del, Alt with a cursor key)
// are dropped, and so is every sequence not understood, whole: neither ever
// reaches the program as typed characters. A typed character outside ASCII
// becomes its code page 437 byte (128-255) and is dropped when it has none.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class KeyDecoder {
 public:
  using Keys = std::vector<std::uint8_t>;

  // Feeds one byte of terminal input; the BIOS bytes of every key it
  // completes are appended to keys.
  void Feed(std::uint8_t byte, Keys& keys);

  // Nothing followed the bytes fed so far within the escape delay: a lone
  // ESC is the Esc key (ESC ESC two of them), "ESC O" is Alt-O, anything else
  // held is an incomplete sequence and dropped.
  void Timeout(Keys& keys);

  // True when bytes are held that wait for more (the caller should call
  // Timeout if none follow); LoneEscape when what is held is only ESC, so
  // that the short delay applies (inside a sequence a longer one is safe).
  bool Pending() const { return state_ != State::kGround; }
  bool LoneEscape() const { return state_ == State::kEscape; }

  // Registers a sequence of the terminal's own (from terminfo) for an
  // extended key: when it arrives whole it reads as 0, scanCode, before any
  // built-in reading. Only sequences that begin "ESC [" or "ESC O" are
  // accepted (those are the ones terminals use); others are ignored.
  void AddSequence(std::string_view sequence, std::uint8_t scanCode);

  // Forgets anything held (after the terminal was handed to another program).
  void Reset();

 private:
  enum class State {
    kGround,    // between keys
    kEscape,    // ESC read (escEsc_: ESC ESC)
    kCsi,       // ESC [ read, then the bytes in seq_
    kSs3,       // ESC O read, then the bytes in seq_
    kLinuxFn,   // ESC [ [ read
    kUtf8,      // the lead byte and some continuation bytes of a character
    kSkipUtf8,  // the same, of a character that is dropped (Alt + it)
  };

  void Ground(std::uint8_t byte, Keys& keys);
  void Escape(std::uint8_t byte, Keys& keys);
  void Sequence(std::uint8_t byte, Keys& keys);
  void Utf8(std::uint8_t byte, Keys& keys);
  void Finish(char intro, char final, Keys& keys);
  void Drop();

  State state_ = State::kGround;
  bool escEsc_ = false;     // a second ESC came first: Alt on the sequence
  std::string seq_;         // parameter and intermediate bytes of a sequence
  bool overlong_ = false;   // seq_ grew past any sequence we know
  char32_t codePoint_ = 0;  // the character being read
  int utf8Left_ = 0;        // its continuation bytes still to come
  std::map<std::string, std::uint8_t, std::less<>> registered_;
};

}  // namespace platform
