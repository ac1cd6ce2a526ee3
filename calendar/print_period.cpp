#include "calendar/print_period.h"

#include "calendar/calendar_lines.h"
#include "common/message_line.h"
#include "platform/exit_chain.h"
#include "platform/printer.h"

namespace calendar {

void PrintPeriod(int firstLine, int lastLine) {
  common::ShowMessage(kEnsurePrinterOnline, false);
  if (platform::PrinterWriteLine("") != 0) {
    common::ShowError(kPrinterNotResponding, true);
    return;
  }
  common::ShowMessage(kPrinting, false);
  for (int n = firstLine; n <= lastLine; ++n) {
    if (int code = platform::PrinterWriteLine(Line(n).view()); code != 0) platform::RunError(code);
  }
  // A spooler takes the period as a job of its own when its input ends, so
  // that it prints now and not when the program ends.
  if (int code = platform::PrinterEndJob(); code != 0) platform::RunError(code);
  common::ShowMessage("", false);
}

}  // namespace calendar
