/*
 * Supplies the texts of the help boxes: a topic number picks one of three line tables, and Fill
 * copies its lines and sets the style. RunReminder registers GetReminderHelpText as the help
 * provider; the topic numbers come from the menu bar call and from kFields. The tables are checked
 * for width while compiling, so a line of the wrong length stops the build.
 */
#include "reminder/reminder_help.h"

#include <span>
#include <string_view>

namespace reminder {

namespace {

constexpr std::uint8_t kTopLeft = 2;
constexpr std::size_t kLineWidth = 42;

// Each line is stored at its full width: the blank lines are 42 blanks, so
// they do not end the text.
constexpr std::string_view kBlankLine = "                                          ";

constexpr std::string_view kMenuHelp[] = {
    "The REMINDER utility allows you to set up ",
    "to 20 reminder messages.                  ",
    kBlankLine,
    "The messages will be displayed on the main",
    "menu screen on a predetermined date after ",
    "signing on to the system.                 ",
    kBlankLine,
    "To display active reminders on the main   ",
    "menu screen after they have been removed  ",
    "press F3.                                 ",
};

constexpr std::string_view kDateTimeHelp[] = {
    "DATE: This has to be entered in the format", "      shown on the help line. However, F3 ",
    "      can be pressed in the date field to ", "      obtain a date using the calendar,   ",
    "      just move the highlighted cursor to ", "      the required date and press Enter.  ",
    "      Date entry is not mandatory.        ", kBlankLine,
    "TIME: This has to be entered in the format", "      shown on the helpline although time ",
    "      entry is not mandatory.             ",
};

constexpr std::string_view kCodeHelp[] = {
    "The CODE is the number of days before the ", "entry date that the reminder entry will be",
    "displayed on the main menu.               ", "If no date is entered then the reminder   ",
    "will be diplayed each time you sign on.   ",
};

// N is deduced from the table, so lines can be added without a count to maintain. Trailing blanks
// count in size(), so a short line has to be padded to 42 characters.
template <std::size_t N>
constexpr bool AllFullWidth(const std::string_view (&lines)[N]) {
  for (std::string_view line : lines) {
    if (line.size() != kLineWidth) return false;
  }
  return true;
}
static_assert(AllFullWidth(kMenuHelp) && AllFullWidth(kDateTimeHelp) && AllFullWidth(kCodeHelp));

// help.Lines must have room for the longest table, the 11 lines on date and time. Lines after the
// copied ones are not touched, so an older, longer text would still be there below a shorter one.
void Fill(std::span<const std::string_view> lines, common::HelpText& help) {
  for (std::size_t i = 0; i < lines.size(); ++i) help.Lines[i] = lines[i];
  help.Style = kTopLeft;
}

}  // namespace

void GetReminderHelpText(int topic, common::HelpText& help) {
  switch (topic) {
    case kMenuHelpTopic:
      Fill(kMenuHelp, help);
      break;
    case kDateTimeHelpTopic:
      Fill(kDateTimeHelp, help);
      break;
    case kCodeHelpTopic:
      Fill(kCodeHelp, help);
      break;
    // help stays as it came in, so its Style must already be 0.
    default:
      break;
  }
}

}  // namespace reminder
