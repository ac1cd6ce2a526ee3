// UTF-8, the terminal's character encoding, to and from Unicode code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends the UTF-8 form of code point c (U+FFFD for a value that is not one).
void AppendUtf8(std::string& out, char32_t c);

// Decodes the code point at s[pos] and moves pos past it. A malformed or
// truncated sequence reads as U+FFFD and moves pos by one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos);

// Number of bytes of the sequence that starts with lead byte b: 1-4, or 0
// when b cannot start one.
int Utf8Length(unsigned char b);

}  // namespace platform
