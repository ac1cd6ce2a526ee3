/*
 * Shifts each byte by a key byte plus that byte's position in the key, and takes the same amount
 * off again to decode. The build supplies the default key word, checked at compile time.
 */
#include "common/scramble.h"

#include "common/text_utils.h"

#ifndef QBX_DEFAULT_KEYWORD
#error "QBX_DEFAULT_KEYWORD comes from common/CMakeLists.txt"
#endif

namespace common {

namespace {
constexpr std::string_view kDefaultKeyWord = QBX_DEFAULT_KEYWORD;

constexpr bool IsKeyWord(std::string_view w) {
  if (w.size() != 4) return false;
  for (char c : w) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}
static_assert(IsKeyWord(kDefaultKeyWord), "QBX_DEFAULT_KEYWORD must be four upper-case letters");
}  // namespace

std::string_view DefaultKeyWord() {
  return kDefaultKeyWord;
}

std::string ScrambleText(std::string_view text, std::string_view key, bool encode) {
  if (key.empty()) key = kDefaultKeyWord;
  const int n = static_cast<int>(key.size());
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int k = KeyIndex(static_cast<int>(i) + 1, n);
    const int keyByte = static_cast<unsigned char>(key[k - 1]);
    const int textByte = static_cast<unsigned char>(text[i]);
    // With key byte 66 and k = 1, text byte 200 gives 267, stored as 11; decoding gives 11 - 67 =
    // -56, which the mask turns back into 200.
    const int v = encode ? keyByte + textByte + k : textByte - keyByte - k;
    out[i] = static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace common
