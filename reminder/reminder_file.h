// Loading and saving a user's REM30.DAT as one 1440-byte record in the
// user's directory.
#pragma once

#include <string>
#include <string_view>

#include "common/reminder_record.h"

namespace reminder {

// userDir + "\" + REM30.DAT.
std::string ReminderFilePath(std::string_view userDir);

// Reads the reminders of userDir into table and returns Empty: true when
// slot 1's message is empty. A file that cannot be opened gives 20 cleared
// slots and true. A file shorter than one record, or a read error, ends the
// program with the run-time error (100 for the short file).
bool LoadReminders(std::string_view userDir, common::ReminderTable& table);

// Said on the message line before a save that failed ends the program.
constexpr std::string_view kNotSavedDiskFull =
    "The reminders could not be saved (the disk is full)";
constexpr std::string_view kNotSaved = "The reminders could not be saved";

// Writes table as the whole REM30.DAT of userDir, creating the file or
// replacing it whole (common::TryWriteWholeFile: the old file stays until
// the new one is complete), with the cursor hidden meanwhile. The user's
// directory is made first when it does not exist, so that a user new to
// this station keeps the reminders. A failure is told on the message line
// (kNotSavedDiskFull for a full disk, else kNotSaved and the DOS text) and
// then ends the program with the run-time error, 101 for a full disk.
void SaveReminders(std::string_view userDir, const common::ReminderTable& table);

}  // namespace reminder
