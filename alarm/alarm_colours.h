// The alarm program's built-in colours (it does not read the settings
// file): colour numbers for a colour screen, and for a monochrome one or
// "/M".
#pragma once

namespace setalarm {

struct AlarmColours {
  int windowText;  // also today's date line
  int title;
  int label;  // labels and input hints
  int windowBackground;
  int fieldText;
  int fieldBackground;
};

AlarmColours BuiltInColours(bool colour);

}  // namespace setalarm
