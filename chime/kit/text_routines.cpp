/*
 * Plain scans over NUL-terminated text that keep no state; only UpperText writes to its argument.
 */
#include "chime/kit/text_routines.h"

#include <cstring>

namespace chime::kit {

void UpperText(char* text) {
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

std::size_t TextLength(const char* text) {
  return std::strlen(text);
}

int FindPair(const char* text, const char* pair) {
  // The text[i + 1] test stops the scan before the NUL, so empty and one-character texts give -1.
  for (int i = 0; text[i] && text[i + 1]; ++i) {
    if (text[i] == pair[0] && text[i + 1] == pair[1]) return i;
  }
  return -1;
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

}  // namespace chime::kit
