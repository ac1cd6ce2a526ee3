/*
 * Holds the colour table and display flags that other code shares; SetMonoColours fills the table
 * but leaves ColourAdapter alone, while ResetColourScheme clears all three.
 */
#include "common/colour_scheme.h"

namespace common {

ColourTableBytes ColourTable{};
bool ColourMode = false;
bool ColourAdapter = false;

void SetMonoColours() {
  constexpr std::uint8_t kMonoGroup[8] = {0, 3, 14, 3, 0, 15, 0, 15};
  for (int g = 0; g < kColourTableSize; g += 8) {
    for (int i = 0; i < 8; ++i) ColourTable[g + i] = kMonoGroup[i];
  }
  ColourMode = false;
}

void ResetColourScheme() {
  ColourTable.fill(0);
  ColourMode = false;
  ColourAdapter = false;
}

}  // namespace common
