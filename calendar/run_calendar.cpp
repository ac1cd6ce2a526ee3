/*
 * Runs the program from start to halt: it gets CalendarLines filled, draws the opening view and
 * leaves the keys to ViewCalendar. The screen is saved before the calendar file is handled, since
 * building it already writes to the message line, and is restored just before the halt.
 */
#include "calendar/run_calendar.h"

#include <cstdio>
#include <string_view>

#include "calendar/calendar_colours.h"
#include "calendar/calendar_file.h"
#include "calendar/calendar_help.h"
#include "calendar/calendar_view.h"
#include "common/colour_scheme.h"
#include "common/help_box.h"
#include "common/message_line.h"
#include "common/program_start.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"

namespace calendar {

namespace {

// The window and its inside, columns 5-76 and rows 4-22.
constexpr common::WindowRect kCalendarWindow{4, 3, 77, 23};

std::string YearText(int year) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

}  // namespace

void RunCalendar(const std::vector<std::string>& args) {
  const bool colour = common::StartSmallProgram("Calendar", args);
  common::SetHelpProvider(GetCalendarHelpText);
  FillCalendarColours(colour);

  common::SaveScreen();
  common::SetCursor(false);

  // One reading of the clock serves the file name, the rebuild check and the opening month, so
  // they agree even around midnight.
  const platform::LocalTime today = platform::Now();
  const std::string yearText = YearText(today.year);
  if (!CalendarFileOpens(yearText) || (today.day == 1 && today.month == 1)) {
    BuildCalendarFile(today.year - 1, yearText);
  } else {
    ReadCalendarFile(yearText);
  }

  const auto& w = kCalendarWindow;
  common::OpenWindow(w.x1, w.y1, w.x2, w.y2, Colour(kWindowText), Colour(kLineBackground), colour);
  common::ShowMessage(kPressF1, false);
  // ShowPeriod draws from TopLine, so it has to be set first.
  TopLine = OpeningTopLine(today.month);
  ShowPeriod();

  ViewCalendar();

  common::SetCursor(true);
  common::RestoreScreen();
  platform::Halt(0);
}

}  // namespace calendar
