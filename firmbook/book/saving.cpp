#include "firmbook/book/saving.h"

#include <functional>
#include <vector>

#include "common/field_editor.h"
#include "common/message_line.h"
#include "firmbook/book/entry_screen.h"
#include "firmbook/book/link_slots.h"
#include "firmbook/book/lock_retry.h"
#include "firmbook/book/phone_book.h"
#include "firmbook/book/record_commands.h"
#include "firmbook/book/state.h"
#include "isam/database.h"

namespace book {

namespace {

// The steps of one store or delete inside the write lock: each done step
// leaves how to take it back, so that a later failure leaves the book as
// it was (a record never without its keys, nor keys without a record).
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

// Releases the write lock; false (the error shown) when the release failed.
bool Unlock() {
  isam::DbUnlockAll();
  if (isam::DbOk) return true;
  ShowDbError(isam::DbError);
  return false;
}

// The record recNo as it is on disk now, without a lock.
Record ReadDisk(std::int32_t recNo, bool& ok) {
  Record disk = ClearedRecord();
  isam::DbGetRecordRaw(Book.AddressSet, recNo, disk.data());
  ok = isam::DbOk;
  if (!ok) ShowDbError(isam::DbError);
  return disk;
}

void ShowNeighbour(const Record& deleted);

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
  // A record not stored gives its slot back, or every refused lock would
  // leave a claimed slot that no record points at.
  if (!LockForWrite()) {
    FreeLinkSlot(LinkSlotOf(r));
    return false;
  }

  isam::FileSet* fs = Book.AddressSet;
  std::int32_t recNo = 0;
  Steps steps;
  const bool stored = steps.Do([&] { isam::DbAddRecord(fs, recNo, r.data()); },
                               [&] { isam::DbDeleteRecord(fs, recNo); }) &&
                      steps.Do([&] { isam::DbAddKey(fs, 1, recNo, key1); },
                               [&] { isam::DbDeleteKey(fs, 1, recNo, key1); }) &&
                      steps.Do([&] { isam::DbAddKey(fs, 2, recNo, key2); },
                               [&] { isam::DbDeleteKey(fs, 2, recNo, key2); });
  if (stored && !d.phoneAddAfterUnlock) PhoneAdd(r, true);
  bool ok = Unlock() && stored;
  if (!stored) FreeLinkSlot(LinkSlotOf(r));
  if (ok && d.phoneAddAfterUnlock) PhoneAdd(r, false);
  return ok;
}

StoreResult StoreChangedRecord(const Record& disk, const Record& edited, std::int32_t recNo) {
  const BookDescription& d = Desc();
  if (!LockForWrite()) return StoreResult::kFailed;
  bool read = false;
  const Record now = ReadDisk(recNo, read);
  if (!read || ReservedOf(now) != 0 || !SameFields(d, now, disk)) {
    Unlock();
    if (!read) return StoreResult::kFailed;
    return ReservedOf(now) != 0 ? StoreResult::kDeletedMeanwhile : StoreResult::kChangedMeanwhile;
  }
  Record stored = edited;
  SetReserved(stored, 0);
  SetLinkSlot(stored, LinkSlotOf(now));
  isam::FileSet* fs = Book.AddressSet;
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
  const bool released = Unlock();
  return ok && released ? StoreResult::kStored : StoreResult::kFailed;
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
  for (;;) {
    bool read = false;
    const Record disk = ReadDisk(Book.CurrentRecNo, read);
    if (!read) {
      notStored();
      return;
    }
    if (ReservedOf(disk) != 0) {
      ClearMessageLine();
      common::ShowMessage(kDeletedByOther, true);
      return;
    }
    if (!SameFields(d, disk, base)) {
      const common::KeyCode answer =
          common::AskYesNo(kModifiedOverwrite, 1, d.help.overwriteQuestion);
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
    switch (StoreChangedRecord(base, Book.CurrentRecord, Book.CurrentRecNo)) {
      case StoreResult::kStored:
        PhoneUpdate(Book.CurrentRecord);
        SeatOnCurrentRecord();
        return;
      case StoreResult::kFailed:
        notStored();
        return;
      case StoreResult::kDeletedMeanwhile:
        common::ShowMessage(kDeletedByOther, true);
        return;
      case StoreResult::kChangedMeanwhile:
        break;  // read again and ask
    }
  }
}

void DeleteCurrent() {
  const BookDescription& d = Desc();
  const common::KeyCode answer = common::AskYesNo(kDeleteQuestion, 1, d.help.deleteQuestion);
  ClearMessageLine();
  if (answer != 'Y') return;

  const Record current = Book.CurrentRecord;
  const std::int32_t recNo = Book.CurrentRecNo;
  bool read = false;
  Record disk = ReadDisk(recNo, read);
  if (read && ReservedOf(disk) == 0 && SameFields(d, disk, current)) {
    if (!LockForWrite()) return;
    disk = ReadDisk(recNo, read);
    if (read && ReservedOf(disk) == 0 && SameFields(d, disk, current)) {
      isam::FileSet* fs = Book.AddressSet;
      const std::string key1 = RecordKey(d, disk, 1), key2 = RecordKey(d, disk, 2);
      Steps steps;
      bool ok = steps.DeleteKey(1, recNo, key1) && steps.DeleteKey(2, recNo, key2) &&
                steps.Do([&] { isam::DbDeleteRecord(fs, recNo); }, [] {});
      if (ok) PhoneDelete(LinkSlotOf(disk), true);
      ok = Unlock() && ok;
      if (ok) {
        if (d.hooks.deleteNotes) d.hooks.deleteNotes(disk);
        FreeLinkSlot(LinkSlotOf(disk));
      }
      ShowRecordCount();
      if (ok) ShowNeighbour(disk);
      return;
    }
    Unlock();
  }
  if (!read) return;
  if (ReservedOf(disk) != 0) {
    common::ShowMessage(kDeletedByOther, true);
    ShowRecordCount();
    ShowNeighbour(disk);
    return;
  }
  common::ShowMessage(kModifiedByOther, true);
  ClearMessageLine();
  ClearEntryValues();
  RetryCall(
      [] { isam::DbGetRecord(Book.AddressSet, Book.CurrentRecNo, Book.CurrentRecord.data()); });
  ShowRecord(Book.CurrentRecord);
}

namespace {

// After a delete: the record at or after the deleted one in key 1 order,
// or the first one when none follows.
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

}  // namespace

}  // namespace book
