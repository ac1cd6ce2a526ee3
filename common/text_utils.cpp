/*
 * String helpers that build and return new strings, together with two routines that act outside:
 * WriteAt moves the cursor and then writes, and MakePath works on the disk. No state is kept
 * between calls.
 */
#include "common/text_utils.h"

#include "common/screen.h"
#include "platform/dos_file.h"

namespace common {

std::string TrimRight(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string UpperStr(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Spaces(int n) {
  return n < 1 ? std::string() : std::string(n, ' ');
}

std::string WordToStr(std::uint16_t n) {
  return std::to_string(n);
}

std::string IntToStr(std::int32_t n) {
  return std::to_string(n);
}

std::string HexWord(std::uint16_t w) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The shift binds tighter than the mask, so each index is (w >> k) & 15, highest digit first:
  // 0x01AF gives "01AF".
  return {kDigits[w >> 12 & 15], kDigits[w >> 8 & 15], kDigits[w >> 4 & 15], kDigits[w & 15]};
}

void WriteAt(int x, int y, std::string_view text) {
  GotoXY(x, y);
  WriteText(text);
}

void MakePath(std::string_view path, int& code, bool& ok) {
  ok = true;
  const std::string full = platform::DosFullName(path);
  platform::DosFindData found;
  code = platform::DosFindFirst(
      full, platform::kDosAttrDirectory | platform::kDosAttrHidden | platform::kDosAttrSystem,
      found);
  // A name under four characters, such as C:\, has no level to make; code then keeps the search's
  // result and ok stays true.
  if (code == 0 || full.size() < 4) return;
  // Levels that exist already fail to be made; the next attempt overwrites
  // that result, so code and ok tell of the last level.
  for (std::size_t i = 4; i <= full.size(); ++i) {
    // For C:\A\B this makes C:\A at i = 5 and the full name at i = 6.
    if (full[i - 1] == '\\') {
      code = platform::DosMakeDir(full.substr(0, i - 1));
    } else if (i == full.size()) {
      code = platform::DosMakeDir(full);
    } else {
      continue;
    }
    ok = code == 0;
  }
}

int KeyIndex(int i, int n) {
  if (n < 1) return 0;
  const int r = i % n;
  return r == 0 ? n : r;
}

}  // namespace common
