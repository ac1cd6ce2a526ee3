// Small text utilities the programs share. Texts are code page 437 bytes of
// at most 255 characters (the length-prefixed form of the files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// s without trailing blanks ("" when all blank).
std::string TrimRight(std::string_view s);
// s with a-z turned into A-Z, other characters unchanged.
std::string UpperStr(std::string_view s);
// n blanks; "" for n below 1.
std::string Spaces(int n);
// n in decimal, without leading blanks or zeros.
std::string WordToStr(std::uint16_t n);
std::string IntToStr(std::int32_t n);
// w as four upper-case hexadecimal digits, leading zeros kept.
std::string HexWord(std::uint16_t w);
// text at column x, row y of the current window, in CurrentAttr.
void WriteAt(int x, int y, std::string_view text);

// Makes sure DOS directory path exists, creating missing levels from the top.
// code is the DOS result of the last step (0 when found or created), ok
// whether that last creation succeeded; it never stops the program.
void MakePath(std::string_view path, int& code, bool& ok);

// The 1-based position that repeats a key of length n: i mod n, or n when
// the remainder is 0. 0 for a key of no length.
int KeyIndex(int i, int n);

}  // namespace common
