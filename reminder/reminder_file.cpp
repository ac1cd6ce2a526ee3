/*
 * Moves the whole reminder table between memory and one file as a single block. Loading treats a
 * file that does not open as an empty list, while a failed save is fatal: the user is told first,
 * then the program ends.
 */
#include "reminder/reminder_file.h"

#include "common/checked_file.h"
#include "common/error_log.h"
#include "common/message_line.h"
#include "common/safe_file.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"

namespace reminder {

std::string ReminderFilePath(std::string_view userDir) {
  std::string path(userDir);
  path += '\\';
  path += common::kReminderFileName;
  return path;
}

bool LoadReminders(std::string_view userDir, common::ReminderTable& table) {
  common::TypedFile<common::ReminderTable> file;
  if (file.TryReset(ReminderFilePath(userDir), platform::kDosReadOnly) != platform::kDosOk) {
    table.fill(common::ClearedSlot());
    return true;
  }
  file.Read(table);
  file.Close();
  // The slots in use stand together from the front, so slot 1 alone tells whether there are any.
  return table[0].Message.empty();
}

void SaveReminders(std::string_view userDir, const common::ReminderTable& table) {
  common::SetCursor(false);
  // When the directory cannot be made, the create below fails and says why.
  int code = 0;
  bool ok = true;
  common::MakePath(userDir, code, ok);
  const int saved = common::TryWriteWholeFile(ReminderFilePath(userDir), &table, sizeof table);
  if (saved != platform::kDosOk) {
    if (common::IsDiskFull(saved)) {
      common::ShowError(kNotSavedDiskFull, true);
      // RunError ends the program, so the general message below is not shown as well.
      platform::RunError(common::kDiskWriteError);
    }
    std::string text(kNotSaved);
    // A code without a known text gives the plain message, with no empty brackets after it.
    if (std::string_view known = common::DosErrorText(saved); !known.empty()) {
      text += " (" + std::string(known) + ")";
    }
    common::ShowError(text, true);
    platform::RunError(saved);
  }
  common::SetCursor(true);
}

}  // namespace reminder
