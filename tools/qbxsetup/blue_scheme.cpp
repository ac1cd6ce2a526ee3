#include "tools/qbxsetup/blue_scheme.h"

namespace qbxsetup {

// BIOS colour numbers: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 7 light grey,
// 11 light cyan, 14 yellow, 15 white. Backgrounds (entries 0, 5, 8, 13, 16,
// 21, 24, 31) stay within 0-7.
const common::ColourTableBytes& BlueScheme() {
  static const common::ColourTableBytes scheme = {
      // main screen: background, text, title, frame, highlight fg/bg, unused
      1,
      15,
      14,
      11,
      1,
      7,
      0,
      15,
      // second window: background, text, title and today, frame, cursor fg/bg
      3,
      0,
      15,
      1,
      15,
      1,
      0,
      15,
      // menus: background, item, hot letter, frame, highlight fg/bg
      7,
      0,
      4,
      1,
      15,
      1,
      0,
      15,
      // entry windows: background, labels, headings, frame, unused, field fg/bg
      7,
      0,
      1,
      1,
      0,
      15,
      15,
      1,
  };
  return scheme;
}

}  // namespace qbxsetup
