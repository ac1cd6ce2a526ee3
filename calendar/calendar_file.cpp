/*
 * Moves CalendarLines to and from the year's file as one block, so the array's memory layout is
 * the file format.
 */
#include "calendar/calendar_file.h"

#include "calendar/calendar_lines.h"
#include "common/checked_file.h"
#include "common/message_line.h"
#include "common/safe_file.h"
#include "platform/dos_file.h"

namespace calendar {

namespace {

constexpr std::uint8_t kReadShared = platform::kDosReadOnly | platform::kDosDenyNone;

}  // namespace

std::string CalendarFileName(std::string_view yearText) {
  return std::string(yearText) + ".CAL";
}

// Tests by opening and closing the file; any open error gives false, not just a missing file.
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

  common::WriteWholeFile(CalendarFileName(yearText), CalendarLines.data(), sizeof CalendarLines);
}

void ReadCalendarFile(std::string_view yearText) {
  // The record is as long as the whole array, so the single Read below fills all lines.
  common::RecordFile file(sizeof CalendarLines);
  if (file.TryReset(CalendarFileName(yearText), kReadShared) != platform::kDosOk) return;
  file.Read(CalendarLines.data());
  file.Close();
}

}  // namespace calendar
