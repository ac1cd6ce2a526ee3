/*
 * Turns an abnormal exit into a log line and a message on screen, and words expected DOS failures
 * for the user. Once on the exit chain, the handler takes the exit code, logs it, shows it and
 * halts. The failure subject is shared state, set ahead of a step and read by both the log line
 * and the message. Expected failures go another way: the code's text is looked up and shown, and
 * control returns to the caller.
 */
#include "common/error_log.h"

#include <string>

#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/text_utils.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/signal_handling.h"

namespace common {

platform::PString<20> ProgramName;

namespace {
// Holds its own copy, so the caller's text need not last until the program ends.
std::string failureSubject;

constexpr std::string_view kFatalText = "Fatal QBX Error";
constexpr std::string_view kPressAnyKey = "Press any key";

struct DosText {
  int code;
  std::string_view text;
};
constexpr DosText kDosTexts[] = {
    {2, "File not found"},    {3, "Path not found"},  {5, "Access denied"},  {6, "Invalid handle"},
    {8, "Not enough memory"}, {10, "Invalid format"}, {11, "No more files"}, {15, "Invalid Drive"},
};

bool NormalEnd(int code) {
  return code == 0 || code == 99;
}
}  // namespace

void FatalExitHandler() {
  const int code = platform::ExitCode();
  if (NormalEnd(code)) return;
  // A hang-up or a request to stop is the user's, not a fault.
  if (code == platform::kStopExitCode && platform::EndingOnStop()) return;
  // Logging comes before the halt below because it reads the exit code of the failure itself, not
  // the 1 passed there.
  LogError();
  std::string text = IntToStr(code) + ": " + std::string(kFatalText);
  if (!failureSubject.empty()) {
    text += " - ";
    // The end of a long subject is what names the file.
    const std::size_t room = static_cast<std::size_t>(kMessageWidth) - 1 - text.size();
    // The dots count towards room: with room 40, a subject of 50 characters becomes "..." and its
    // last 37.
    text += failureSubject.size() <= room
                ? failureSubject
                : "..." + failureSubject.substr(failureSubject.size() - (room - 3));
  }
  ShowMessage(text, true);
  // A plain halt: the run-time system's own report is not shown.
  platform::Halt(1);
}

void InstallFatalExitHandler() {
  platform::AddExitProc(FatalExitHandler);
}

void LogError() {
  const platform::ErrorLocation where = platform::ErrorAddr();
  const std::string line = "QBX Error " + IntToStr(platform::ExitCode()) + " in " +
                           ProgramName.str() + " at " + HexWord(where.segment) + ":" +
                           HexWord(where.offset) +
                           (failureSubject.empty() ? "" : " - " + failureSubject) + "\r\n";
  platform::DosHandle log = -1;
  if (platform::DosOpen(kErrorLogName, platform::kDosWriteOnly, log) != 0) {
    if (int code = platform::DosCreate(kErrorLogName, 0, log); code != 0) platform::RunError(code);
  }
  std::uint32_t position = 0;
  // Origin 2 counts from the end of the file, so earlier lines are kept.
  if (int code = platform::DosSeek(log, 0, 2, position); code != 0) platform::RunError(code);
  std::uint32_t done = 0;
  const int code =
      platform::DosWrite(log, line.data(), static_cast<std::uint32_t>(line.size()), done);
  // Closed before the results are checked, since RunError does not return.
  platform::DosClose(log);
  if (code != 0) platform::RunError(code);
  // A write can report code 0 and still store only part of the line.
  if (done < line.size()) platform::RunError(101);
}

void SetFailureSubject(std::string_view what) {
  failureSubject = what;
}

std::string_view DosErrorText(int code) {
  for (const DosText& t : kDosTexts) {
    if (t.code == code) return t.text;
  }
  // The empty text makes ReportDosError show the bare number instead, as for code 4.
  return {};
}

void ReportDosError(std::string_view name, int& code, bool waitKey) {
  std::string text = std::string(name) + ": ";
  if (std::string_view known = DosErrorText(code); !known.empty()) {
    text += known;
  } else {
    text += " Error  " + IntToStr(code);
  }
  if (waitKey) text += " - " + std::string(kPressAnyKey);
  ShowError(text, false);
  if (waitKey) ReadKeyCode(false);
  code = 0;
}

}  // namespace common
