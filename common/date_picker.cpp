/*
 * Runs a month calendar in a window and returns the chosen day as text, or an empty string on Esc.
 * The loop in DatePicker owns the cursor date and moves it with small helpers that work on copies;
 * Picker only draws and is handed the date each time. Each pass paints the cursor, waits for a key
 * and unpaints the cursor before the date changes, so both calls must get the same date.
 */
#include "common/date_picker.h"

#include "common/centring.h"
#include "common/colour_scheme.h"
#include "common/dates.h"
#include "common/key_reader.h"
#include "common/screen.h"
#include "platform/clock.h"

namespace common {

namespace {

constexpr std::string_view kWeekHeading = "S    M    T    W    T    F    S";
constexpr int kWindowWidth = 36;  // x2 - x1
constexpr int kWindowHeight = 11;
// A 31-day month starting on Saturday puts its last day in cell 6 + 30 = 36, and 36 / 7 = 5 is the
// sixth row.
constexpr int kGridRows = 6;
constexpr int kGridBlanks = 33;
constexpr int kHeadingBlanks = 35;

struct Date {
  int year, month, day;
};

bool SameMonth(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month;
}

Date NextMonth(Date d) {
  if (++d.month > 12) {
    d.month = 1;
    ++d.year;
  }
  return d;
}

Date PreviousMonth(Date d) {
  if (--d.month < 1) {
    d.month = 12;
    --d.year;
  }
  return d;
}

int LastDay(const Date& d) {
  return DaysInMonth(d.month, d.year);
}

// Going forward, the length of the month being left is subtracted before stepping on; going back,
// the length of the month entered is added after the step. 28 January plus 7 is day 35, and less
// 31 that is 4 February.
Date AddDays(Date d, int days) {
  d.day += days;
  while (d.day > LastDay(d)) {
    d.day -= LastDay(d);
    d = NextMonth(d);
  }
  while (d.day < 1) {
    d = PreviousMonth(d);
    d.day += LastDay(d);
  }
  return d;
}

// The same day of another month, cut to that month's last day.
Date CutToMonth(Date d) {
  if (d.day > LastDay(d)) d.day = LastDay(d);
  return d;
}

// Column of the month's first day, Sunday 0 .. Saturday 6.
int FirstColumn(const Date& d) {
  // DayOfWeek gives Sunday as 7, which the remainder turns into column 0; Monday to Saturday keep
  // 1 to 6.
  return DayOfWeek(d.year, d.month, 1) % 7;
}

class Picker {
 public:
  Picker(int x, int y, const Date& today) : x_(x), y_(y), today_(today) {}

  void DrawWindow() const {
    OpenTitledWindow(false, x_, y_, x_ + kWindowWidth, y_ + kWindowHeight, "", false, ColourMode,
                     ColourTable[10], ColourTable[11], ColourTable[8]);
    SetForeground(ColourTable[11]);
    for (int row : {y_ + 2, y_ + 4}) {
      GotoXY(x_, row);
      WriteChar(195);
      WriteText(std::string(kWindowWidth - 1, static_cast<char>(196)));
      WriteChar(180);
    }
    SetForeground(ColourTable[9]);
    GotoXY(x_ + 3, y_ + 3);
    WriteText(kWeekHeading);
  }

  void DrawMonth(const Date& shown) const {
    SetColours(ColourTable[9], ColourTable[8]);
    for (int row = y_ + 5; row < y_ + 5 + kGridRows; ++row) {
      GotoXY(x_ + 1, row);
      WriteText(std::string(kGridBlanks, ' '));
    }
    const int first = FirstColumn(shown);
    for (int day = 1; day <= LastDay(shown); ++day) {
      const bool isToday = SameMonth(shown, today_) && day == today_.day;
      SetColours(isToday ? ColourTable[10] : ColourTable[9], ColourTable[8]);
      // Cells count from 0 across rows of seven, five screen columns apart. With the 1st on
      // Wednesday (first = 3), day 5 is cell 7: column 0 of the second row.
      GotoXY(x_ + 2 + 5 * ((first + day - 1) % 7), y_ + 5 + (first + day - 1) / 7);
      WriteText(std::to_string(day), 2);
    }
  }

  void ShowCursor(const Date& d) const {
    SetColours(ColourTable[9], ColourTable[8]);
    GotoXY(x_ + 1, y_ + 1);
    // Blanks the whole row first, because a shorter date would leave the ends of a longer one
    // standing.
    WriteText(std::string(kHeadingBlanks, ' '));
    const std::string heading = LongDate(d.year, d.month, d.day);
    GotoXY(x_ + 18 - HalfUp(heading.size() / 2.0), y_ + 1);
    WriteText(heading);
    DrawCursorCell(d, ColourTable[12], ColourTable[13]);
  }

  void HideCursor(const Date& d) const { DrawCursorCell(d, ColourTable[9], ColourTable[8]); }

 private:
  // Starts one column left of where DrawMonth puts the number, so the digits stay in place and the
  // colours gain a blank on either side.
  void DrawCursorCell(const Date& d, int fg, int bg) const {
    const int cell = FirstColumn(d) + d.day - 1;
    SetColours(fg, bg);
    GotoXY(x_ + 1 + 5 * (cell % 7), y_ + 5 + cell / 7);
    WriteText(" ");
    WriteText(std::to_string(d.day), 2);
    WriteText(" ");
  }

  int x_, y_;
  Date today_;
};

}  // namespace

std::string DatePicker(int x, int y, int clockRow) {
  PopupScreen popup;
  // The date is read once, so today stays the same while the picker is open, even past midnight.
  const platform::LocalTime now = platform::Now();
  const Date today{now.year, now.month, now.day};
  Date cursor = today;
  SetWindow(kWholeScreen);
  Picker picker(x, y, today);
  picker.DrawWindow();
  picker.DrawMonth(cursor);

  for (;;) {
    picker.ShowCursor(cursor);
    const KeyCode key = GetKey(false, clockRow, 0);
    picker.HideCursor(cursor);
    const Date before = cursor;
    switch (key) {
      case kKeyRight:
        cursor = AddDays(cursor, 1);
        break;
      case kKeyLeft:
        cursor = AddDays(cursor, -1);
        break;
      case kKeyDown:
        cursor = AddDays(cursor, 7);
        break;
      case kKeyUp:
        cursor = AddDays(cursor, -7);
        break;
      case kKeyHome:
        cursor.day = 1;
        break;
      case kKeyEnd:
        cursor.day = LastDay(cursor);
        break;
      case kKeyPgDn:
      case kKeyF4:
        // The cut day is not remembered: 31 January goes to 28 February in a common year, and the
        // next press gives 28 March.
        cursor = CutToMonth(NextMonth(cursor));
        break;
      case kKeyPgUp:
      case kKeyF5:
        cursor = CutToMonth(PreviousMonth(cursor));
        break;
      case kKeyF3:
        cursor = today;
        break;
      case kKeyEnter:
      case kKeyF2:
        return FormatDate(cursor.day, cursor.month, cursor.year);
      case kKeyEsc:
        return {};
      default:
        break;
    }
    // Moves within a month repaint just the old and new cursor cells; the grid is redrawn for
    // another month, and after F3 in any case.
    if (!SameMonth(before, cursor) || key == kKeyF3) picker.DrawMonth(cursor);
  }
}

}  // namespace common
