// A program's help texts as a table of topics. Each line is padded with
// blanks to its topic's width when it is given out, so a blank line is a
// line of blanks and does not end the text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/help_box.h"

namespace common {

// Where the box stands (HelpText::Style).
enum HelpPlacement : std::uint8_t {
  kHelpTopRight = 1,
  kHelpTopLeft = 2,
  kHelpBottomRight = 3,
  kHelpBottomLeft = 4,
};

struct HelpTopic {
  int number;
  std::size_t width;
  HelpPlacement placement;
  std::span<const std::string_view> lines;
};

// Fills help from the topic of that number; a number the table lacks
// leaves Style at 0.
void FillHelpTopic(std::span<const HelpTopic> topics, int topic, HelpText& help);

// Whether every topic fits the box and every line its topic's width: the
// tables check themselves with it at compile time.
constexpr bool HelpTopicsFit(std::span<const HelpTopic> topics) {
  for (const HelpTopic& t : topics) {
    if (t.lines.size() > kHelpLines || t.width > kHelpLineWidth) return false;
    for (std::string_view line : t.lines)
      if (line.size() > t.width) return false;
  }
  return true;
}

}  // namespace common
