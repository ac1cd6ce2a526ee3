// The calendar file: the current year in four digits + ".CAL" in the current
// directory, exactly the 10080 bytes of CalendarLines, no header. Written
// once per period and only read afterwards; earlier years' files stay.
#pragma once

#include <string>
#include <string_view>

namespace calendar {

inline constexpr std::string_view kCreatingCalendarFile = "Creating Calendar file for ";

// "1991.CAL" for "1991".
std::string CalendarFileName(std::string_view yearText);

// True when the file for yearText can be opened for reading.
bool CalendarFileOpens(std::string_view yearText);

// Shows "Creating Calendar file for <yearText>" on the message line, fills
// CalendarLines for the five years from firstYear and writes them to the
// file for yearText, replacing any file of that name whole
// (common::WriteWholeFile). A disk error ends the program with its run-time
// error (101 for a full disk) and leaves no short file that would end every
// later start: an old file stays as it was.
void BuildCalendarFile(int firstYear, std::string_view yearText);

// Reads the file for yearText into CalendarLines. When it cannot be opened
// nothing is read and CalendarLines stays as it was; a file shorter than
// 10080 bytes ends the program with run-time error 100.
void ReadCalendarFile(std::string_view yearText);

}  // namespace calendar
