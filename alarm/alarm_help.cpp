#include "alarm/alarm_help.h"

#include <array>
#include <string>
#include <string_view>

namespace setalarm {

namespace {

constexpr std::uint8_t kBottomLeft = 4;

// Each line with the width it is padded to: the blank line too, so that it
// does not end the text.
constexpr std::array<std::pair<std::string_view, std::size_t>, 7> kAlarmHelp = {{
    {"An ALARM message can be set to pop up over what", 50},
    {"ever application is currently being used. However,", 50},
    {"this feature is only available on AT machines and", 50},
    {"PC's that have the DOS alarm facility.", 49},
    {"", 50},
    {"To reset the alarm press Enter twice in the entry", 50},
    {"fields.", 50},
}};

}  // namespace

void GetAlarmHelpText(int topic, common::HelpText& help) {
  if (topic != kAlarmHelpTopic) return;
  for (std::size_t i = 0; i < kAlarmHelp.size(); ++i) {
    std::string line(kAlarmHelp[i].first);
    line.resize(kAlarmHelp[i].second, ' ');
    help.Lines[i] = line;
  }
  help.Style = kBottomLeft;
}

}  // namespace setalarm
