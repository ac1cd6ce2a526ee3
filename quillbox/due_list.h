// The window of due reminders shown right after sign-on: the user's active
// reminders with their date, time and message. Up and Down move the
// highlight, Del removes the highlighted one from the display (kept in its
// Mark), F3 brings the removed active ones back, Enter or Esc goes on.
#pragma once

#include <string_view>

namespace quillbox {

// Shown when the reminders could not be written back; the file keeps what
// it held.
constexpr std::string_view kRemovalNotSaved = "The removed reminders could not be saved";

// Shows the window when userDir's REM30.DAT holds an active reminder not
// removed (or, withRemoved, any active one, so that F3 can bring it back);
// does nothing otherwise, also for a missing, short or damaged file, which
// is left untouched. A changed Mark is written back on leaving the window;
// a failed write is told on the message line.
void ShowDueReminders(std::string_view userDir, bool withRemoved = false);

}  // namespace quillbox
