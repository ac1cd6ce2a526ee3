/*
 * Shows a window onto CalendarLines and moves it by key. ViewCalendar passes TopLine and the key
 * to Scroll, which changes nothing itself, then stores the new top line and redraws through
 * ShowPeriod if asked. DisplayLine picks colours from a line's text, not its number. ViewCalendar
 * draws nothing on entry, so the lines must be filled, TopLine set and the first view drawn
 * beforehand.
 */
#include "calendar/calendar_view.h"

#include <string>

#include "calendar/calendar_colours.h"
#include "calendar/calendar_help.h"
#include "calendar/calendar_lines.h"
#include "calendar/print_period.h"
#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/screen.h"

namespace calendar {

std::uint16_t TopLine = 0;

namespace {

// Characters from 1-based position `from` to the end of the line.
std::string_view From(std::string_view line, std::size_t from) {
  return from > line.size() ? std::string_view() : line.substr(from - 1);
}

bool IsWeekRow(std::string_view line) {
  // The second character decides: a weekday's initial here, a dash in a banner, a digit in a month
  // header, a blank in a blank line.
  return line.size() >= 2 && std::string_view("FMSTW").find(line[1]) != std::string_view::npos;
}

bool IsWeekendRow(std::string_view line) {
  return line.size() >= 2 && line[1] == 'S';
}

void Write(std::string_view text, CalendarColour colour) {
  common::SetColours(Colour(colour), Colour(kLineBackground));
  common::WriteText(text);
}

void NewLine() {
  common::GotoXY(1, common::WhereY() + 1);
}

}  // namespace

std::uint16_t OpeningTopLine(int month) {
  return static_cast<std::uint16_t>(kLinesPerYear + kPageLines * ((month - 1) / 4));
}

void DisplayLine(int n) {
  const std::string_view line = Line(n).view();
  if (IsWeekRow(line)) {
    Write(" " + std::string(line.substr(1, 3)), kHeadingText);
    const CalendarColour days = IsWeekendRow(line) ? kWeekendDays : kWorkdayDays;
    Write(From(line, 5), days);
    // A week row is 70 characters long; this blank brings it to the 71 of the other lines.
    Write(" ", days);
  } else if (line.size() >= 4 && line.substr(1, 3) == "---") {
    Write(line, kHeadingText);
  } else {
    Write(line.substr(0, 5), kYearNumber);
    Write(From(line, 6), kHeadingText);
  }
  NewLine();
}

void ShowPeriod() {
  common::GotoXY(1, 1);
  for (int n = TopLine + 1; n <= TopLine + kViewLines; ++n) DisplayLine(n);
}

ScrollStep Scroll(std::uint16_t topLine, common::KeyCode key) {
  switch (key) {
    case common::kKeyDown:
      if (topLine + kViewLines == kCalendarLineCount) return {topLine, kEndOfCalendar, false};
      return {static_cast<std::uint16_t>(topLine + 1), {}, true};
    case common::kKeyUp:
      if (topLine == 0) return {topLine, kBeginningOfCalendar, false};
      return {static_cast<std::uint16_t>(topLine - 1), {}, true};
    case common::kKeyPgDn:
      // From 112 a page still fits and leads to 121; from 113 on the view goes to 122 with the
      // message.
      if (topLine + kLinesPerYear < kCalendarLineCount) {
        return {static_cast<std::uint16_t>(topLine + kPageLines), {}, true};
      }
      return {kLastTopLine, kEndOfCalendar, true};
    case common::kKeyPgUp:
      // From 10 this leads to 1; from 9 or less the view goes to the top, which also keeps the
      // unsigned value from wrapping.
      if (topLine > kPageLines) return {static_cast<std::uint16_t>(topLine - kPageLines), {}, true};
      return {0, kBeginningOfCalendar, true};
    default:
      return {topLine, {}, false};
  }
}

void ViewCalendar() {
  for (;;) {
    const common::KeyCode key = common::GetKey(false, 0, kCalendarHelpTopic);
    // Comes before the key is handled, so it clears the previous refusal without overwriting a new
    // one.
    common::ShowMessage(kPressF1, false);
    if (key == common::kKeyEsc) return;
    if (key == common::kKeyF2) {
      PrintPeriod(TopLine + 1, TopLine + kViewLines);
      continue;
    }
    const ScrollStep step = Scroll(TopLine, key);
    TopLine = step.topLine;
    if (!step.message.empty()) {
      common::ShowMessage(step.message, false);
      common::Beep();
    }
    if (step.redraw) ShowPeriod();
  }
}

}  // namespace calendar
