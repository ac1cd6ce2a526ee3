// The reversible text scrambler that keeps user names unreadable in the
// suite's user file.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The installation's key word (four upper-case letters), used when a text
// is scrambled without a key of its own. Records scrambled with it read back
// only with the same word.
std::string_view DefaultKeyWord();

// Encodes (encode true) or decodes text with key, byte by byte with the key
// repeated: out[i] = key[k] + text[i] + k, or text[i] - key[k] - k, modulo
// 256, where k = KeyIndex(i, length of key). An empty key means
// DefaultKeyWord; an empty text gives "". Decoding inverts encoding.
std::string ScrambleText(std::string_view text, std::string_view key, bool encode);

}  // namespace common
