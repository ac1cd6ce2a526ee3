/*
 * Runs a pop-up list of due reminders over the current screen. ShowDueReminders loads the table
 * once, then loops: Draw paints the window, a key moves the cursor or changes a slot's Mark, and
 * Refresh rebuilds the list of shown slots. DueWindow carries this state between them. The file is
 * not written until the loop ends, when Save puts the table back if a Mark was changed.
 */
#include "quillbox/due_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "quillbox/due_reminders.h"
#include "quillbox/quillbox_help.h"

namespace quillbox {

namespace {

using common::ColourTable;

constexpr std::string_view kTitle = "Active Reminders";
constexpr std::string_view kKeys = " Del-Remove  F3-Show removed  Enter-Menu ";
constexpr int kLeft = 6, kRight = 74;
constexpr int kLineWidth = kRight - kLeft - 1;

// A line: the date right-aligned in 10 columns ("No date" without one), the
// time in 7, two blanks and the message.
std::string LineOf(const common::ReminderSlot& slot) {
  std::string date = common::ShownDate(slot);
  if (date.empty()) date = "No date ";
  // The min keeps the unsigned subtraction from wrapping on a long date. A date of 8 characters
  // gets two blanks after the leading one.
  std::string line = " " + std::string(10 - std::min<std::size_t>(10, date.size()), ' ') + date;
  const std::string time = slot.Time.str();
  line += std::string(7 - std::min<std::size_t>(7, time.size()), ' ') + time;
  line += "  " + slot.Message.str();
  // Cuts a long message at the border and pads a short line, so that the highlight covers the
  // whole row.
  line.resize(kLineWidth, ' ');
  return line;
}

// shown holds indexes into table, so table[shown[cursor]] is the highlighted reminder. Refresh
// must follow a change of Mark, or shown goes stale.
struct DueWindow {
  common::ReminderTable table;
  std::vector<int> shown;  // slot numbers, in file order
  int cursor = 0;          // index into shown
  bool changed = false;
  int top = 0, bottom = 0;
};

void Draw(DueWindow& w) {
  const int lines = std::max<int>(1, static_cast<int>(w.shown.size()));
  // Centres the window about row 12 but not above row 2: three reminders give rows 10 to 14. An
  // empty list still gets one blank line.
  w.top = std::max(2, 12 - (lines + 2) / 2);
  w.bottom = w.top + lines + 1;
  common::RestoreScreen();  // the screen under the window, which may have shrunk
  common::SetWindow(common::kWholeScreen);
  common::OpenTitledWindow(false, kLeft, w.top, kRight, w.bottom, kTitle, false, common::ColourMode,
                           ColourTable[10], ColourTable[11], ColourTable[8]);
  for (int i = 0; i < static_cast<int>(w.shown.size()); ++i) {
    if (i == w.cursor) {
      common::SetColours(ColourTable[12], ColourTable[13]);
    } else {
      common::SetColours(ColourTable[9], ColourTable[8]);
    }
    common::GotoXY(kLeft + 1, w.top + 1 + i);
    common::WriteText(LineOf(w.table[w.shown[i]]));
  }
  common::SetColours(ColourTable[10], ColourTable[8]);
  common::GotoXY(kRight - static_cast<int>(kKeys.size()) - 1, w.bottom);
  common::WriteText(kKeys);
}

void Refresh(DueWindow& w, bool withRemoved) {
  w.shown = ActiveSlots(w.table, Today(), withRemoved);
  // Removing the last of three lines moves the cursor from 2 to 1; an empty list leaves it at 0.
  w.cursor = std::clamp(w.cursor, 0, std::max(0, static_cast<int>(w.shown.size()) - 1));
}

void Save(std::string_view userDir, const DueWindow& w) {
  if (!w.changed) return;
  const int code = SaveDueReminders(userDir, w.table);
  if (code == 0) return;
  std::string text(kRemovalNotSaved);
  if (std::string_view known = common::DosErrorText(code); !known.empty()) {
    text += " (" + std::string(known) + ")";
  }
  common::ShowError(text, false);
}

}  // namespace

void ShowDueReminders(std::string_view userDir, bool withRemoved) {
  DueWindow w;
  if (!LoadDueReminders(userDir, w.table)) return;
  // This test honours withRemoved, but the list starts without the removed ones, so the window can
  // open empty and wait for F3.
  if (ActiveSlots(w.table, Today(), withRemoved).empty()) return;
  Refresh(w, false);

  {
    common::PopupScreen popup;
    common::SetCursor(false);
    for (;;) {
      Draw(w);
      const common::KeyCode key = common::GetKey(false, 1, kDueHelpTopic);
      const int count = static_cast<int>(w.shown.size());
      if (key == common::kKeyEnter || key == common::kKeyEsc) break;
      // Adding count before the remainder wraps the top line to the bottom: (0 + 3 - 1) % 3 is 2.
      if (key == common::kKeyUp && count > 0) w.cursor = (w.cursor + count - 1) % count;
      if (key == common::kKeyDown && count > 0) w.cursor = (w.cursor + 1) % count;
      if (key == common::kKeyDel && count > 0) {
        w.table[w.shown[w.cursor]].Mark = RemovalMark(Today());
        w.changed = true;
        Refresh(w, false);
      }
      if (key == common::kKeyF3) {
        for (common::ReminderSlot& slot : w.table) {
          // Removed reminders that are not active today keep their Mark.
          if (IsRemoved(slot) && IsActive(slot, Today()) && !slot.Message.empty()) {
            slot.Mark = kNotRemoved;
            w.changed = true;
          }
        }
        Refresh(w, false);
      }
    }
  }
  // After the screen under the window is back, so that a failure stays shown.
  Save(userDir, w);
}

}  // namespace quillbox
