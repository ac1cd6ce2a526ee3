// The calendar's built-in colours. The program does not read the settings
// file; it fills these entries of ColourTable for itself.
#pragma once

namespace calendar {

// Entries of ColourTable the calendar uses.
enum CalendarColour {
  kLineBackground = 0,  // the window and every line
  kWindowText = 1,
  kHeadingText = 2,  // weekday names, year banner, month names
  kYearNumber = 3,   // the year in a month header
  kWeekendDays = 4,  // day numbers of the Saturday and Sunday rows
  kWorkdayDays = 5,  // day numbers of the Monday to Friday rows
};

// Fills the entries above for a colour screen (colour true) or for
// monochrome; ColourMode follows colour, so that windows and the help box
// get their shadow only on a colour screen.
void FillCalendarColours(bool colour);

// The colour number of an entry.
int Colour(CalendarColour entry);

}  // namespace calendar
