// The kit's text routines over NUL-terminated command-line texts.
#pragma once

#include <cstddef>

namespace chime::kit {

// Upper-cases the ASCII letters of text in place.
void UpperText(char* text);
// Number of characters before the NUL.
std::size_t TextLength(const char* text);
// Index of the first place where the two-character text `pair` stands in
// text, or -1.
int FindPair(const char* text, const char* pair);
// The first character of text that is not a blank.
const char* SkipBlanks(const char* text);

}  // namespace chime::kit
