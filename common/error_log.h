// The end of a run that went wrong: a line in the suite's error log
// QBXERROR.ERR (current directory, CR LF lines, only ever appended to) and
// "Fatal QBX Error" on the message line. Expected failures are told on the
// message line instead (ReportDosError) and the program goes on.
#pragma once

#include <string_view>

#include "platform/pstring.h"

namespace common {

constexpr std::string_view kErrorLogName = "QBXERROR.ERR";

// The name of the running program in the log ("Firmbook", "Homebook",
// "Reminder", "SetAlarm", "Calendar"); set at start-up.
extern platform::PString<20> ProgramName;

// Exit procedure: an exit code of 0 or 99 is a normal end and passes on
// unchanged, and so is a stop request (a hang-up, SIGTERM); any other is
// logged (LogError), shown as "<code>: Fatal QBX
// Error" for 3 seconds (ShowMessage), and the program ends with a plain
// Halt(1). A log that cannot be written ends it with that DOS error instead,
// and its run-time report.
void FatalExitHandler();
// Adds FatalExitHandler to the exit chain; the handlers already there run
// after it.
void InstallFatalExitHandler();

// Appends "QBX Error <code> in <ProgramName> at SSSS:OOOO" and CR LF for the
// current exit code and failure location, creating the log on first use;
// with a failure subject set, " - <subject>" comes before the line end. A
// log that cannot be opened, created or written ends the program with that
// DOS error.
void LogError();

// What a step whose failure ends the program works on, in words that name
// it ("C:\DATA\CACFG30.DAT is too short"): the fatal end adds it to its log
// line and its message. Set just before the step, "" after it.
void SetFailureSubject(std::string_view what);

// The DOS text for a code ("File not found", ...), "" for a code without one.
std::string_view DosErrorText(int code);

// Shows "<name>: <DOS text>" as an error on the message line (for a code
// without a text "<name>:  Error  <code>"); with waitKey adds " - Press any
// key" and waits for one key byte, which is dropped. code becomes 0.
void ReportDosError(std::string_view name, int& code, bool waitKey);

}  // namespace common
