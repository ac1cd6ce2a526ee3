// Printing the period on screen to the printer on LPT1.
#pragma once

#include <string_view>

namespace calendar {

inline constexpr std::string_view kEnsurePrinterOnline = "Ensure printer is ONLINE";
inline constexpr std::string_view kPrinterNotResponding = "Printer is not responding";
inline constexpr std::string_view kPrinting = "Printing ....";

// Probes the printer with an empty line; when it does not respond, says so
// ("Printer is not responding", beep, 3 seconds) and prints nothing.
// Otherwise writes lines firstLine to lastLine (1-140; the view passes the
// 18 it shows) exactly as stored, each with a line end, no heading and no
// form feed. A printer failure after the probe ends the program with its
// run-time error.
void PrintPeriod(int firstLine, int lastLine);

}  // namespace calendar
