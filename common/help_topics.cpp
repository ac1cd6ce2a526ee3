#include "common/help_topics.h"

#include <string>

namespace common {

void FillHelpTopic(std::span<const HelpTopic> topics, int topic, HelpText& help) {
  for (const HelpTopic& t : topics) {
    if (t.number != topic) continue;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
      std::string line(t.lines[i]);
      line.resize(t.width, ' ');
      help.Lines[i] = line;
    }
    help.Style = t.placement;
    return;
  }
}

}  // namespace common
