// The printer device LPT1.
//
// What LPT1 is comes from QBX_LPT1 when the printer is opened: a host file,
// appended to, or "|command", a command run by the shell that reads what is
// printed on its standard input (its own output is thrown away). Without
// QBX_LPT1 it is "|lp" when lp is on the PATH; otherwise there is no printer
// and every write fails.
//
// Text is code page 437 and reaches the host as what Linux printers and text
// files expect: UTF-8, each line ending in LF. Control codes (form feed and
// the like) pass unchanged.
#pragma once

#include <string_view>

namespace platform {

// The error code of a printer that does not respond (DOS's "device write
// fault").
constexpr int kPrinterNotResponding = 160;

// Writes text and a line end to LPT1, opening it first when it is not open.
// Returns 0, or a DOS error code: 3 or 5 when the printer file cannot be
// opened (path not found, access denied), kPrinterNotResponding when there is
// no printer, the command cannot be started or has ended, or a write fails.
// After a failure the printer is closed, so the next write tries afresh.
int PrinterWriteLine(std::string_view text);

// Ends the print job: closes the file, or closes the command's input and
// waits for the command to finish (a spooler such as lp then queues the job).
// Returns 0, or kPrinterNotResponding when the command failed. Nothing is
// done when the printer is not open. The job also ends when the program does.
int PrinterEndJob();

}  // namespace platform
