/*
 * Answers a help request for the calendar's topic by copying a fixed table into the caller's
 * HelpText, each line padded to one width; for another topic it returns without touching it.
 */
#include "calendar/calendar_help.h"

#include <array>
#include <string>
#include <string_view>

namespace calendar {

namespace {

constexpr std::uint8_t kTopLeft = 2;
// The length of the longest lines in the table. The resize below would cut off a longer line, so
// this has to grow with the text.
constexpr std::size_t kHelpWidth = 43;

constexpr std::array<std::string_view, 12> kCalendarHelp = {
    "The CALENDAR enables you to view dates over",
    "a five year period. When first using the",
    "calendar and when a new period starts there",
    "is a short delay while it creates a new",
    "calendar file.",
    "",
    "  Up   key - move calendar back a line",
    "  Down key - move calendar forward a line",
    "  PgUp key - move calendar back four months",
    "  PgDn key - advance calendar four months",
    "  F2       - print current period",
    "",
};

}  // namespace

void GetCalendarHelpText(int topic, common::HelpText& help) {
  if (topic != kCalendarHelpTopic) return;
  // Every line is padded, so the blank ones do not end the text.
  for (std::size_t i = 0; i < kCalendarHelp.size(); ++i) {
    std::string line(kCalendarHelp[i]);
    line.resize(kHelpWidth, ' ');
    help.Lines[i] = line;
  }
  help.Style = kTopLeft;
}

}  // namespace calendar
