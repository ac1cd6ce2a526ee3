/*
 * Checks the code page 437 conversions in both directions against a table of glyphs, then with
 * characters that have no code or share one.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// What each code shows, sixteen codes a row, as a PC drew them.
constexpr const char* kRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

TEST(Cp437, EveryCodeRendersAsItsGlyph) {
  for (int row = 0; row < 16; ++row) {
    std::string codes;
    // Appending byte by byte keeps code 0 in the string, where a C string would end.
    for (int i = 0; i < 16; ++i) codes += static_cast<char>(row * 16 + i);
    EXPECT_EQ(Cp437ToUtf8(codes), kRows[row]) << "codes " << std::hex << row * 16;
  }
}

TEST(Cp437, EveryGlyphReadsBackAsItsCode) {
  // Starts at 1 because code 0 is drawn as a blank and a blank reads back as 32.
  for (int b = 1; b < 256; ++b) {
    std::uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)), back)) << b;
    EXPECT_EQ(back, b);
  }
  std::uint8_t blank = 0;
  ASSERT_TRUE(UnicodeToCp437(U' ', blank));
  EXPECT_EQ(blank, 32);  // not code 0, whose glyph is also a blank
}

TEST(Cp437, TypedCharacters) {
  struct Case {
    char32_t typed;
    bool known;
    std::uint8_t code;
  } cases[] = {
      {U'é', true, 0x82},      {U'£', true, 0x9C},        {U'\u03B2', true, 0xE1},
      {U'\u03BC', true, 0xE6}, {U'\u2126', true, 0xEA},   {U'€', false, 0},
      {U'ő', false, 0},        {U'\U0001F600', false, 0},
  };
  // Greek beta, Greek mu and the ohm sign are accepted as lookalikes, for E1h, E6h and EAh. For
  // unknown characters only the false result is checked.
  for (const auto& c : cases) {
    std::uint8_t b = 0;
    EXPECT_EQ(UnicodeToCp437(c.typed, b), c.known) << static_cast<unsigned>(c.typed);
    if (c.known) {
      EXPECT_EQ(b, c.code) << static_cast<unsigned>(c.typed);
    }
  }
  // The euro sign leaves no byte behind: the two blanks are those that stood around it.
  EXPECT_EQ(Utf8ToCp437("Café € ┌─┐"), "Caf\x82  \xDA\xC4\xBF");
}

}  // namespace
}  // namespace platform
