#include "calendar/print_period.h"

#include <string>

#include "calendar/calendar_lines.h"
#include "calendar/calendar_view.h"
#include "common/message_line.h"

namespace calendar {

namespace {
// Interim until the printer device lands.
int PrinterWriteLine(std::string_view) {
  return 1;
}
}  // namespace

void PrintPeriod() {
  common::ShowMessage(kEnsurePrinterOnline, false);
  if (PrinterWriteLine("") != 0) {
    common::ShowError(kPrinterNotResponding, true);
    return;
  }
  common::ShowMessage(kPrinting, false);
  for (int n = TopLine + 1; n <= TopLine + kViewLines; ++n) PrinterWriteLine(Line(n).view());
  common::ShowMessage("", false);
}

}  // namespace calendar
