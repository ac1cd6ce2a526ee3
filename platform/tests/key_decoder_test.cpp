#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Case {
  std::string input;
  Bytes expected;
};

// Feeds every byte, then lets the escape delay pass if the decoder waits.
Bytes Decode(const std::string& input) {
  KeyDecoder d;
  Bytes keys;
  for (char c : input) d.Feed(static_cast<std::uint8_t>(c), keys);
  if (d.Pending()) d.Timeout(keys);
  EXPECT_FALSE(d.Pending());
  return keys;
}

void Check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    std::string shown;
    for (unsigned char b : c.input) shown += b == 0x1b ? std::string("ESC") : std::string(1, b);
    EXPECT_EQ(Decode(c.input), c.expected) << "input " << shown;
  }
}

TEST(KeyDecoder, OrdinaryKeys) {
  Check({
      {"a", {'a'}},
      {"Z9 ~", {'Z', '9', ' ', '~'}},
      {"\r", {13}},
      {"\n", {13}},
      {"\x7f", {8}},
      {"\b", {8}},
      {"\t", {9}},
      {"\x01", {1}},                   // Ctrl-A
      {"\x05", {5}},                   // Ctrl-E
      {"\x18", {24}},                  // Ctrl-X
      {"\x19", {25}},                  // Ctrl-Y
      {"\x1a", {26}},                  // Ctrl-Z
      {std::string(1, '\0'), {0, 3}},  // Ctrl-@
  });
}

TEST(KeyDecoder, EscAloneAfterTheDelay) {
  Check({
      {"\x1b", {27}},
      {"\x1b\x1b", {27, 27}},
      {"\x1b\x1b\x1b", {27, 27, 27}},
      {"\x1b\r", {27, 13}},  // Esc then Enter in one write, as tmux sends them
      {"\x1b\x7f", {27, 8}},
      {"\x1b\x1b"
       "a",
       {27, 0, 30}},  // Esc, then Alt-A
  });
}

TEST(KeyDecoder, WaitsOnlyWhileASequenceMayFollow) {
  KeyDecoder d;
  Bytes keys;
  d.Feed(0x1b, keys);
  EXPECT_TRUE(d.Pending());
  EXPECT_TRUE(d.LoneEscape());
  d.Feed('[', keys);
  EXPECT_TRUE(d.Pending());
  EXPECT_FALSE(d.LoneEscape());
  d.Feed('A', keys);
  EXPECT_FALSE(d.Pending());
  EXPECT_EQ(keys, (Bytes{0, 72}));
}

// F1-F10 as xterm and tmux send them, plain and with each modifier.
TEST(KeyDecoder, FunctionKeysXtermForms) {
  const char* plain[10] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                           "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  const char* withMod[10] = {"\x1b[1;%dP",  "\x1b[1;%dQ",  "\x1b[1;%dR",  "\x1b[1;%dS",
                             "\x1b[15;%d~", "\x1b[17;%d~", "\x1b[18;%d~", "\x1b[19;%d~",
                             "\x1b[20;%d~", "\x1b[21;%d~"};
  std::vector<Case> cases;
  for (int i = 0; i < 10; ++i) {
    auto n = static_cast<std::uint8_t>(i);
    cases.push_back({plain[i], {0, static_cast<std::uint8_t>(59 + n)}});
    // modifier parameter, scan code base: Shift 2, Alt 3, Ctrl 5,
    // Ctrl-Shift 6 (Ctrl wins), Alt-Ctrl 7 (Alt wins), Meta 9.
    for (auto [mod, base] : {std::pair{2, 84}, {3, 104}, {5, 94}, {6, 94}, {7, 104}, {9, 104}}) {
      char buf[32];
      (void)std::snprintf(buf, sizeof buf, withMod[i], mod);
      cases.push_back({buf, {0, static_cast<std::uint8_t>(base + n)}});
    }
  }
  Check(cases);
}

TEST(KeyDecoder, FunctionKeysOtherTerminals) {
  Check({
      {"\x1b[11~", {0, 59}},  // rxvt, old xterm
      {"\x1b[12~", {0, 60}},
      {"\x1b[13~", {0, 61}},
      {"\x1b[14~", {0, 62}},
      {"\x1b[[A", {0, 59}},  // Linux console
      {"\x1b[[B", {0, 60}},
      {"\x1b[[E", {0, 63}},
      {"\x1b[25~", {0, 86}},  // Shift-F3 on rxvt and the console
      {"\x1b[34~", {0, 93}},  // Shift-F10
      {"\x1b[11^", {0, 94}},  // rxvt Ctrl-F1
      {"\x1b[21^", {0, 103}},
      {"\x1b[15$", {0, 88}},  // rxvt Shift-F5
      {"\x1bO2P", {0, 84}},   // older xterm modifier forms
      {"\x1bO5Q", {0, 95}},
      {"\x1bO1;3R", {0, 106}},
      {"\x1b\x1bOP", {0, 104}},  // rxvt Alt-F1: ESC before the sequence
      {"\x1b\x1b[21~", {0, 113}},
  });
}

TEST(KeyDecoder, CursorKeys) {
  Check({
      {"\x1b[A", {0, 72}},  {"\x1b[B", {0, 80}},  {"\x1b[C", {0, 77}},  {"\x1b[D", {0, 75}},
      {"\x1bOA", {0, 72}},  {"\x1bOB", {0, 80}},  {"\x1bOC", {0, 77}},  {"\x1bOD", {0, 75}},
      {"\x1b[H", {0, 71}},  {"\x1b[F", {0, 79}},  {"\x1bOH", {0, 71}},  {"\x1bOF", {0, 79}},
      {"\x1b[1~", {0, 71}}, {"\x1b[4~", {0, 79}}, {"\x1b[7~", {0, 71}}, {"\x1b[8~", {0, 79}},
      {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}}, {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}},
      {"\x1b[Z", {0, 15}},  // Shift-Tab
  });
}

TEST(KeyDecoder, CursorKeysWithModifiers) {
  Check({
      {"\x1b[1;5D", {0, 115}},  // Ctrl-Left
      {"\x1b[1;5C", {0, 116}},  // Ctrl-Right
      {"\x1b[1;5H", {0, 119}},  // Ctrl-Home
      {"\x1b[1;5F", {0, 117}},  // Ctrl-End
      {"\x1b[5;5~", {0, 132}},  // Ctrl-PgUp
      {"\x1b[6;5~", {0, 118}},  // Ctrl-PgDn
      {"\x1b[1;6D", {0, 115}},  // Ctrl-Shift-Left: Ctrl wins
      {"\x1bOd", {0, 115}},     // rxvt Ctrl-Left
      {"\x1bOc", {0, 116}},
      {"\x1b[7^", {0, 119}},   // rxvt Ctrl-Home
      {"\x1b[1;2A", {0, 72}},  // Shift leaves the grey keys as they are
      {"\x1b[a", {0, 72}},     // rxvt Shift-Up
      {"\x1b[2;2~", {0, 82}},
      {"\x1b[3$", {0, 83}},
  });
}

// Keystrokes BIOS function 00h threw away are dropped whole.
TEST(KeyDecoder, KeysTheBiosDidNotDeliverAreDropped) {
  Check({
      {"\x1b[1;5A", {}},   // Ctrl-Up
      {"\x1b[1;5B", {}},   // Ctrl-Down
      {"\x1b[2;5~", {}},   // Ctrl-Ins
      {"\x1b[3;5~", {}},   // Ctrl-Del
      {"\x1b[1;3D", {}},   // Alt-Left
      {"\x1b[6;3~", {}},   // Alt-PgDn
      {"\x1b[23~", {}},    // F11
      {"\x1b[24;2~", {}},  // Shift-F12
  });
}

TEST(KeyDecoder, AltKeys) {
  Check({
      {"\x1b"
       "a",
       {0, 30}},
      {"\x1b"
       "A",
       {0, 30}},
      {"\x1b"
       "q",
       {0, 16}},
      {"\x1b"
       "p",
       {0, 25}},
      {"\x1b"
       "z",
       {0, 44}},
      {"\x1b"
       "m",
       {0, 50}},
      {"\x1b"
       "x",
       {0, 45}},
      {"\x1b"
       "1",
       {0, 120}},
      {"\x1b"
       "0",
       {0, 129}},
      {"\x1b"
       "-",
       {0, 130}},
      {"\x1b"
       "=",
       {0, 131}},
      {"\x1bO", {0, 24}},  // Alt-O: ESC O with nothing after it
      {"\x1b"
       ".",
       {}},                  // no such key
      {"\x1b\xc3\xa9", {}},  // Alt-é
  });
}

TEST(KeyDecoder, TypedCharactersBecomeCodePage437) {
  Check({
      {"\xc3\xa9", {0x82}},  // é
      {"\xc2\xa3"
       "5",
       {0x9C, '5'}},  // £5
      {"\xc3\x84\xc3\x96", {0x8E, 0x99}},
      {"\xe2\x82\xac", {}},  // € has no byte
      {"\xe2\x99\xa5", {}},  // ♥ would read as Ctrl-C
      {"\xf0\x9f\x98\x80"
       "a",
       {'a'}},  // an emoji, dropped
      {"\xc3"
       "a",
       {'a'}},  // a broken character
      {"\x80\xff"
       "b",
       {'b'}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  Check({
      {"\x1b[99~x", {'x'}},
      {"\x1b[200~hi\x1b[201~", {'h', 'i'}},  // bracketed paste marks
      {"\x1b[<0;10;5M", {}},                 // mouse report
      {"\x1b[?1;2c", {}},                    // reply to a query
      {"\x1b[I", {}},                        // focus in
      {"\x1b[1:5D", {}},
      {"\x1b[" + std::string(40, '1') + "~a", {'a'}},
      {"\x1b[1;5", {}},            // cut short
      {"\x1b[1;\x1b[A", {0, 72}},  // cut short by the next key
      {"\x1b[\r", {13}},
      {"\x1b[", {}},  // Alt-[: no such key
      {"\x1b[[Z", {}},
  });
}

TEST(KeyDecoder, KeysInARow) {
  Check({
      {"a\x1bOPb\x1b[1;5D\r", {'a', 0, 59, 'b', 0, 115, 13}},
      {"\x1b[A\x1b[A", {0, 72, 0, 72}},
  });
}

TEST(KeyDecoder, RegisteredSequencesComeFirst) {
  KeyDecoder d;
  d.AddSequence("\x1b[M", 83);    // a terminal whose Del is CSI M
  d.AddSequence("\x1b[11~", 60);  // and whose "11~" is F2
  d.AddSequence("x", 1);          // not a sequence: ignored
  Bytes keys;
  for (char c : std::string("\x1b[M\x1b[11~x")) d.Feed(static_cast<std::uint8_t>(c), keys);
  EXPECT_EQ(keys, (Bytes{0, 83, 0, 60, 'x'}));
}

}  // namespace
}  // namespace platform
