// The calendar window: 18 of the 140 lines at a time, from TopLine + 1,
// scrolled a line or four months (nine lines) at a time and refused with a
// message and a beep beyond either end.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/key_codes.h"

namespace calendar {

inline constexpr std::string_view kPressF1 = "Press F1 for commands";
inline constexpr std::string_view kEndOfCalendar = "End of Calendar";
inline constexpr std::string_view kBeginningOfCalendar = "Beginning of Calendar";

constexpr int kViewLines = 18;
constexpr std::uint16_t kLastTopLine = 140 - kViewLines;  // 122
constexpr std::uint16_t kPageLines = 9;                   // four months

// The window shows lines TopLine + 1 to TopLine + 18; 0 to 122.
extern std::uint16_t TopLine;

// Where the view opens in month (1-12) of the current year: its banner for
// January to April, the blank line above the May-August or
// September-December header otherwise.
std::uint16_t OpeningTopLine(int month);

// Writes line n (1-140) of CalendarLines on the current window row in its
// colours and moves to the start of the next row: week rows with the
// weekday name in the heading colour and the days in the colour of their
// row, banners in the heading colour, month headers with the year in its
// own colour.
void DisplayLine(int n);

// Writes the 18 lines from TopLine + 1 from the window's top row.
void ShowPeriod();

// What a scrolling key does to the view: the new top line, the message that
// refuses going further ("" for none; it comes with a beep) and whether the
// lines are written again.
struct ScrollStep {
  std::uint16_t topLine;
  std::string_view message;
  bool redraw;
};
// For Up, Down, PgUp and PgDn; any other key leaves the view as it is.
ScrollStep Scroll(std::uint16_t topLine, common::KeyCode key);

// The key loop of the open window, until Esc: scrolling keys, F2 prints the
// period (PrintPeriod), F1 shows help topic 4, every other key only shows
// "Press F1 for commands" again.
void ViewCalendar();

}  // namespace calendar
