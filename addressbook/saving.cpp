#include "addressbook/saving.h"

#include <functional>
#include <vector>

#include "addressbook/entry_screen.h"
#include "addressbook/link_slots.h"
#include "addressbook/lock_retry.h"
#include "addressbook/phone_book.h"
#include "addressbook/record_commands.h"
#include "addressbook/state.h"
#include "common/field_editor.h"
#include "common/message_line.h"
#include "isam/database.h"

namespace book {

namespace {

// The steps of one store or delete inside the write lock: each done step
// leaves how to take it back, so that a later failure leaves the book as
// it was (a record never without its keys, nor keys without a record).
// Taking the done steps back, rather than leaving them done, is deliberate:
// a record without its keys is found by no key and cannot be deleted from
// the screen, and keys without a record lead Next and Find to nothing.
class Steps {
 public:
  // Runs a change with the lock rule; on success remembers undo.
  bool Do(const std::function<void()>& change, std::function<void()> undo) {
    if (!RetryChange(change)) {
      Undo();
      return false;
    }
    undo_.push_back(std::move(undo));
    return true;
  }
  // A key delete: a key already gone counts as deleted.
  bool DeleteKey(int keyNo, std::int32_t recNo, const std::string& key) {
    isam::FileSet* fs = Book.AddressSet;
    const bool gone = RetryCall([&] { isam::DbDeleteKey(fs, keyNo, recNo, key); }) &&
                      (isam::DbOk || isam::DbError == isam::kErrDeleteKeyNotFound);
    if (!gone) {
      if (!Book.LockRefused && !isam::DbOk) ShowDbError(isam::DbError);
      Undo();
      return false;
    }
    undo_.push_back([=] { isam::DbAddKey(fs, keyNo, recNo, key); });
    return true;
  }
  void Undo() {
    while (!undo_.empty()) {
      undo_.back()();
      undo_.pop_back();
    }
  }

 private:
  std::vector<std::function<void()>> undo_;
};

// The record recNo as it is on disk now, without a lock.
Record ReadDisk(std::int32_t recNo, bool& ok) {
  Record disk = ClearedRecord();
  isam::DbGetRecordRaw(Book.AddressSet, recNo, disk.data());
  ok = isam::DbOk;
  if (!ok) ShowDbError(isam::DbError);
  return disk;
}

}  // namespace

bool StoreNewRecord(const Record& given) {
  const BookDescription& d = Desc();
  Record r = given;
  SetReserved(r, 0);
  if (IsEmptyRecord(d, r)) return false;
  const std::string key1 = RecordKey(d, r, 1);
  const std::string key2 = RecordKey(d, r, 2);
  // No record without its slot: its phone entry's unique key names the slot.
  const std::int32_t slot = ClaimLinkSlot();
  if (slot < 0) return false;
  SetLinkSlot(r, slot);

  isam::FileSet* fs = Book.AddressSet;
  for (;;) {
    // A record not stored gives its slot back, or every refused lock or
    // failed store would leave a claimed slot that no record points at.
    if (!LockForWrite()) {
      FreeLinkSlot(LinkSlotOf(r));
      return false;
    }
    std::int32_t recNo = 0;
    Steps steps;
    const bool stored = steps.Do([&] { isam::DbAddRecord(fs, recNo, r.data()); },
                                 [&] { isam::DbDeleteRecord(fs, recNo); }) &&
                        steps.Do([&] { isam::DbAddKey(fs, 1, recNo, key1); },
                                 [&] { isam::DbDeleteKey(fs, 1, recNo, key1); }) &&
                        steps.Do([&] { isam::DbAddKey(fs, 2, recNo, key2); },
                                 [&] { isam::DbDeleteKey(fs, 2, recNo, key2); });
    if (stored && !d.phoneAddAfterUnlock) PhoneAdd(r, true);
    bool retry = false;
    const bool released = UnlockForWrite(&retry);
    if (stored) {
      // Only the phone entry can have been refused here: it is added again
      // in a lock cycle of its own.
      if (released && (d.phoneAddAfterUnlock || retry)) PhoneAdd(r, false);
      return released;
    }
    if (!retry) {
      FreeLinkSlot(LinkSlotOf(r));
      return false;
    }
  }
}

StoreResult StoreChangedRecord(const Record& disk, const Record& edited, std::int32_t recNo) {
  const BookDescription& d = Desc();
  isam::FileSet* fs = Book.AddressSet;
  for (;;) {
    if (!LockForWrite()) return StoreResult::kFailed;
    bool read = false;
    const Record now = ReadDisk(recNo, read);
    if (!read || ReservedOf(now) != 0 || !SameFields(d, now, disk)) {
      UnlockForWrite();
      if (!read) return StoreResult::kFailed;
      return ReservedOf(now) != 0 ? StoreResult::kDeletedMeanwhile : StoreResult::kChangedMeanwhile;
    }
    Record stored = edited;
    SetReserved(stored, 0);
    SetLinkSlot(stored, LinkSlotOf(now));
    const std::string old1 = RecordKey(d, now, 1), old2 = RecordKey(d, now, 2);
    const std::string new1 = RecordKey(d, stored, 1), new2 = RecordKey(d, stored, 2);
    Steps steps;
    const bool ok = steps.Do([&] { isam::DbPutRecord(fs, recNo, stored.data()); },
                             [&] { isam::DbPutRecord(fs, recNo, now.data()); }) &&
                    steps.DeleteKey(1, recNo, old1) && steps.DeleteKey(2, recNo, old2) &&
                    steps.Do([&] { isam::DbAddKey(fs, 1, recNo, new1); },
                             [&] { isam::DbDeleteKey(fs, 1, recNo, new1); }) &&
                    steps.Do([&] { isam::DbAddKey(fs, 2, recNo, new2); },
                             [&] { isam::DbDeleteKey(fs, 2, recNo, new2); });
    bool retry = false;
    const bool released = UnlockForWrite(&retry);
    if (ok || !retry) return ok && released ? StoreResult::kStored : StoreResult::kFailed;
  }
}

void SaveUpdate(const Record& preEdit) {
  const BookDescription& d = Desc();
  Record base = preEdit;
  if (SameFields(d, Book.CurrentRecord, base)) return;
  // An edit not stored leaves the version last read current and on screen,
  // so that Next, Prev and Delete go on from what the book holds.
  auto notStored = [&base] {
    Book.CurrentRecord = base;
    ShowRecord(base);
  };
  // The record is gone: the edit is discarded and, as after a Delete, a
  // neighbour takes its place on screen.
  auto deletedMeanwhile = [&preEdit] {
    common::ShowMessage(kDeletedByOther, true);
    ShowRecordCount();
    ShowNeighbour(preEdit);
  };
  for (;;) {
    bool read = false;
    const Record disk = ReadDisk(Book.CurrentRecNo, read);
    if (!read) {
      notStored();
      return;
    }
    if (ReservedOf(disk) != 0) {
      ClearMessageLine();
      deletedMeanwhile();
      return;
    }
    if (!SameFields(d, disk, base)) {
      const common::KeyCode answer =
          common::AskFreshYesNo(kModifiedOverwrite, 1, d.help.overwriteQuestion);
      ClearMessageLine();
      if (answer != 'Y') {
        // The user edits the other station's version instead.
        Book.CurrentRecord = disk;
        ClearEntryValues();
        ShowRecord(disk);
        UpdateRecord();
        return;
      }
      base = disk;
    }
    ClearMessageLine();
    // The record keeps the slot it holds on disk; its phone entry is found
    // by that slot.
    SetLinkSlot(Book.CurrentRecord, LinkSlotOf(disk));
    switch (StoreChangedRecord(base, Book.CurrentRecord, Book.CurrentRecNo)) {
      case StoreResult::kStored:
        PhoneUpdate(Book.CurrentRecord);
        SeatOnCurrentRecord();
        return;
      case StoreResult::kFailed:
        notStored();
        return;
      case StoreResult::kDeletedMeanwhile:
        deletedMeanwhile();
        return;
      case StoreResult::kChangedMeanwhile:
        break;  // read again and ask
    }
  }
}

namespace {

enum class Removal { kRemoved, kFailed, kChangedMeanwhile, kDeletedMeanwhile };

// Removes record recNo, which must still be current, with its keys and its
// phone entry under one write lock; the notes file and the slot follow only
// a removal that succeeded.
Removal RemoveRecord(const Record& current, std::int32_t recNo, Record& disk) {
  const BookDescription& d = Desc();
  isam::FileSet* fs = Book.AddressSet;
  for (;;) {
    if (!LockForWrite()) return Removal::kFailed;
    bool read = false;
    disk = ReadDisk(recNo, read);
    if (!read || ReservedOf(disk) != 0 || !SameFields(d, disk, current)) {
      UnlockForWrite();
      if (!read) return Removal::kFailed;
      return ReservedOf(disk) != 0 ? Removal::kDeletedMeanwhile : Removal::kChangedMeanwhile;
    }
    const std::string key1 = RecordKey(d, disk, 1), key2 = RecordKey(d, disk, 2);
    Steps steps;
    const bool ok = steps.DeleteKey(1, recNo, key1) && steps.DeleteKey(2, recNo, key2) &&
                    steps.Do([&] { isam::DbDeleteRecord(fs, recNo); }, [] {});
    if (ok) PhoneDelete(LinkSlotOf(disk), true);
    bool retry = false;
    const bool released = UnlockForWrite(&retry);
    if (ok) {
      if (!released) return Removal::kFailed;
      if (d.hooks.deleteNotes) d.hooks.deleteNotes(disk);
      FreeLinkSlot(LinkSlotOf(disk));
      return Removal::kRemoved;
    }
    if (!retry) return Removal::kFailed;
  }
}

}  // namespace

void DeleteCurrent() {
  const BookDescription& d = Desc();
  const common::KeyCode answer = common::AskFreshYesNo(kDeleteQuestion, 1, d.help.deleteQuestion);
  ClearMessageLine();
  if (answer != 'Y') return;

  const Record current = Book.CurrentRecord;
  const std::int32_t recNo = Book.CurrentRecNo;
  bool read = false;
  Record disk = ReadDisk(recNo, read);
  if (!read) return;
  Removal removal = Removal::kChangedMeanwhile;
  if (ReservedOf(disk) != 0) {
    removal = Removal::kDeletedMeanwhile;
  } else if (SameFields(d, disk, current)) {
    removal = RemoveRecord(current, recNo, disk);
  }
  switch (removal) {
    case Removal::kRemoved:
      ShowRecordCount();
      ShowNeighbour(current);
      return;
    case Removal::kFailed:
      ShowRecordCount();
      return;
    case Removal::kDeletedMeanwhile:
      common::ShowMessage(kDeletedByOther, true);
      ShowRecordCount();
      ShowNeighbour(current);
      return;
    case Removal::kChangedMeanwhile:
      break;
  }
  common::ShowMessage(kModifiedByOther, true);
  ClearMessageLine();
  ClearEntryValues();
  RetryCall(
      [] { isam::DbGetRecord(Book.AddressSet, Book.CurrentRecNo, Book.CurrentRecord.data()); });
  ShowRecord(Book.CurrentRecord);
}

void ShowNeighbour(const Record& deleted) {
  isam::FileSet* fs = Book.AddressSet;
  isam::DbClearKey(fs, 1);
  if (!isam::DbOk) ShowDbError(isam::DbError);
  if (isam::DbUsedRecordsRaw(fs) == 0) {
    ClearEntryValues();
    common::ShowMessage(kNowEmpty, false);
    return;
  }
  std::string key = RecordKey(Desc(), deleted, 1);
  std::int32_t recNo = 0;
  if (!RetryCall([&] { isam::DbSearchKey(fs, 1, recNo, key); })) return;
  if (!isam::DbOk) {
    Book.RecordShown = false;
    if (!NextRecord() && isam::DbError != 0) ShowDbError(isam::DbError);
    Book.RecordShown = true;
    return;
  }
  Book.CurrentRecNo = recNo;
  ClearEntryValues();
  if (!RetryCall(
          [] { isam::DbGetRecord(Book.AddressSet, Book.CurrentRecNo, Book.CurrentRecord.data()); }))
    return;
  if (!isam::DbOk) ShowDbError(isam::DbError);
  ShowRecord(Book.CurrentRecord);
}

}  // namespace book
