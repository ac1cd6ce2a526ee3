#include "calendar/calendar_file.h"

#include "calendar/calendar_lines.h"
#include "common/checked_file.h"
#include "common/message_line.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"

namespace calendar {

namespace {

constexpr std::uint8_t kReadShared = platform::kDosReadOnly | platform::kDosDenyNone;

// Ends the program with a disk error met while writing the file, leaving no
// short file behind.
[[noreturn]] void AbandonFile(platform::DosHandle handle, const std::string& name, int code) {
  platform::DosClose(handle);
  platform::DosErase(name);
  platform::RunError(code);
}

}  // namespace

std::string CalendarFileName(std::string_view yearText) {
  return std::string(yearText) + ".CAL";
}

bool CalendarFileOpens(std::string_view yearText) {
  platform::DosHandle handle = -1;
  if (platform::DosOpen(CalendarFileName(yearText), kReadShared, handle) != platform::kDosOk) {
    return false;
  }
  platform::DosClose(handle);
  return true;
}

void BuildCalendarFile(int firstYear, std::string_view yearText) {
  common::ShowMessage(std::string(kCreatingCalendarFile) + std::string(yearText), false);
  FillCalendarLines(firstYear, CalendarLines);

  const std::string name = CalendarFileName(yearText);
  platform::DosHandle handle = -1;
  if (int code = platform::DosCreate(name, 0, handle); code != platform::kDosOk) {
    platform::RunError(code);
  }
  std::uint32_t done = 0;
  int code = platform::DosWrite(handle, CalendarLines.data(), sizeof CalendarLines, done);
  if (code == platform::kDosOk && done < sizeof CalendarLines) code = common::kDiskWriteError;
  if (code != platform::kDosOk) AbandonFile(handle, name, code);
  if (code = platform::DosClose(handle); code != platform::kDosOk) {
    platform::DosErase(name);
    platform::RunError(code);
  }
}

void ReadCalendarFile(std::string_view yearText) {
  common::RecordFile file(sizeof CalendarLines);
  if (file.TryReset(CalendarFileName(yearText), kReadShared) != platform::kDosOk) return;
  file.Read(CalendarLines.data());
  file.Close();
}

}  // namespace calendar
