/*
 * Sets the calendar's ColourTable entries for a colour or monochrome screen and looks them up
 * again; Colour returns these values only after FillCalendarColours has run.
 */
#include "calendar/calendar_colours.h"

#include "common/colour_scheme.h"

namespace calendar {

void FillCalendarColours(bool colour) {
  auto& t = common::ColourTable;
  t[kLineBackground] = colour ? 3 : 0;
  t[kWindowText] = colour ? 15 : 3;
  t[kHeadingText] = 14;
  t[kYearNumber] = 5;
  t[kWeekendDays] = 4;
  t[kWorkdayDays] = colour ? 1 : 3;
  common::ColourMode = colour;
}

int Colour(CalendarColour entry) {
  return common::ColourTable[entry];
}

}  // namespace calendar
