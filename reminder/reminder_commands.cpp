/*
 * Carries out the add, update and delete commands on the list in memory, turning slots into
 * editable text and back. Add and update open the entry screen first and change the list only
 * after the entry is accepted. Nothing here writes a file.
 */
#include "reminder/reminder_commands.h"

#include "common/field_editor.h"
#include "common/message_line.h"
#include "common/reminder_record.h"
#include "common/screen.h"
#include "reminder/reminder_entry.h"
#include "reminder/reminder_help.h"
#include "reminder/reminder_order.h"

namespace reminder {

namespace {

constexpr int kClockRow = 1;

common::ReminderSlot SlotOf(const ReminderEntry& entry) {
  return common::MakeSlot(entry.Message, entry.Date, entry.Time, entry.Code);
}

ReminderEntry EntryOf(const common::ReminderSlot& slot) {
  return {slot.Message.str(), common::ShownDate(slot), slot.Time.str(), slot.Code.str()};
}

void OpenEntryScreen() {
  DrawEntryBottomLine();
  common::SetWindow(common::kWholeScreen);
  common::ClearStatusLine();
  DrawEntryWindow();
}

}  // namespace

void AddReminder(ReminderList& list) {
  if (list.ReminderCount >= common::kMaxReminders) {
    common::ShowError(kNoMoreSpace, true);
    return;
  }
  OpenEntryScreen();
  ReminderEntry entry;
  if (!EnterReminder(entry)) return;
  if (list.Empty) {
    list.Slots[0] = SlotOf(entry);
    list.Empty = false;
  } else {
    InsertReminder(list.Slots, SlotOf(entry));
  }
}

void UpdateReminder(ReminderList& list) {
  OpenEntryScreen();
  ReminderEntry entry = EntryOf(list.Slots[list.Cursor - 1]);
  WriteEntryFields(entry);
  if (!EnterReminder(entry)) return;
  if (list.ReminderCount == 1) {
    list.Slots[0] = SlotOf(entry);
  } else {
    // The old slot goes first, which leaves room for the new one even when 20 reminders are
    // stored.
    RemoveReminder(list.Slots, list.Cursor);
    InsertReminder(list.Slots, SlotOf(entry));
  }
}

void DeleteReminder(ReminderList& list) {
  const common::KeyCode answer = common::AskYesNo(kConfirmDelete, kClockRow, kMenuHelpTopic);
  common::SetWindow(common::kWholeScreen);
  common::ClearStatusLine();
  if (answer != 'Y') return;
  RemoveReminder(list.Slots, list.Cursor);
  // ReminderCount still holds the number before the removal. With 5 reminders and the Cursor on 5,
  // it moves to 4.
  if (list.ReminderCount == 1) {
    list.Empty = true;
  } else if (list.Cursor == list.ReminderCount) {
    --list.Cursor;
  }
}

}  // namespace reminder
