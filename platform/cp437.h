// Code page 437, the PC's character set, and Unicode. Every one of the 256
// codes has a glyph (0 shows as a blank, 1-31 and 127 as the symbols the PC
// drew for them); typed characters outside ASCII come back to their byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The character code page 437 byte b shows on screen.
char32_t Cp437ToUnicode(std::uint8_t b);

// The code page 437 byte that shows character c; false when there is none.
// Besides the glyphs of Cp437ToUnicode it accepts a few look-alikes a
// keyboard may produce instead (Greek small beta for sharp s, micro sign
// and Greek mu, ohm sign and omega).
bool UnicodeToCp437(char32_t c, std::uint8_t& b);

// Code page 437 text as UTF-8, and back; characters without a byte are
// dropped on the way back.
std::string Cp437ToUtf8(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace platform
