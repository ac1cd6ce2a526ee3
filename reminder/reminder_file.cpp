#include "reminder/reminder_file.h"

#include "common/checked_file.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "platform/dos_file.h"

namespace reminder {

std::string ReminderFilePath(std::string_view userDir) {
  std::string path(userDir);
  path += '\\';
  path += kReminderFileName;
  return path;
}

bool LoadReminders(std::string_view userDir, ReminderTable& table) {
  common::TypedFile<ReminderTable> file;
  if (file.TryReset(ReminderFilePath(userDir), platform::kDosReadOnly) != platform::kDosOk) {
    table.fill(ClearedSlot());
    return true;
  }
  file.Read(table);
  file.Close();
  return table[0].Message.empty();
}

void SaveReminders(std::string_view userDir, const ReminderTable& table) {
  common::SetCursor(false);
  // When the directory cannot be made, the create below fails and says why.
  int code = 0;
  bool ok = true;
  common::MakePath(userDir, code, ok);
  common::TypedFile<ReminderTable> file;
  file.Rewrite(ReminderFilePath(userDir));
  file.Write(table);
  file.Close();
  common::SetCursor(true);
}

}  // namespace reminder
