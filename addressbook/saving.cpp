#include "addressbook/saving.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "addressbook/change_steps.h"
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

// The record recNo as it is on disk now, without a lock.
Record ReadDisk(std::int32_t recNo, bool& ok) {
  Record disk = ClearedRecord();
  isam::DbGetRecordRaw(Book.AddressSet, recNo, disk.data());
  ok = isam::DbOk;
  if (!ok) ShowDbError(isam::DbError);
  return disk;
}

using Clock = std::chrono::steady_clock;
constexpr int kLockedClass = 2;

// A new record on its way into the book: its slot is claimed, its keys
// are built before the write lock is taken.
struct NewRecord {
  Record r;
  std::string key1, key2;
};

// The phone entries of records stored with the phone entry after the
// book's lock cycle: one further cycle for all of them.
void AddPhoneEntriesAfter(const std::vector<NewRecord>& records, std::size_t from, std::size_t to) {
  if (!Book.PhoneLinkOn || from == to || !LockForWrite()) return;
  for (std::size_t i = from; i < to; ++i) PhoneAdd(records[i].r, true);
  UnlockForWrite();
}

}  // namespace

std::vector<NewRecordOutcome> StoreNewRecords(std::span<const Record> given,
                                              const std::function<void()>& beforeCycle) {
  const BookDescription& d = Desc();
  isam::FileSet* fs = Book.AddressSet;
  std::vector<NewRecordOutcome> outcomes;
  outcomes.reserve(given.size());
  std::vector<std::int32_t> giveBack;  // slots of records not stored
  bool ended = false;
  for (std::size_t at = 0; at < given.size() && !ended;) {
    // One run of slots for at most one cycle's records.
    const std::size_t wanted = std::min(kBatchRecords, given.size() - at);
    const std::vector<std::int32_t> slots = ClaimLinkSlots(static_cast<std::int32_t>(wanted));
    std::vector<NewRecord> records(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      Record& r = records[i].r;
      r = given[at + i];
      SetReserved(r, 0);
      SetLinkSlot(r, slots[i]);
      records[i].key1 = RecordKey(d, r, 1);
      records[i].key2 = RecordKey(d, r, 2);
    }
    std::size_t next = 0;
    while (next < records.size() && !ended) {
      if (beforeCycle) beforeCycle();
      if (!LockForWrite()) {
        // Only the record that waited is lost; a lock given up asks again
        // for the next one, as a store of its own would.
        const bool givenUp = isam::DbErrorClass() == kLockedClass;
        outcomes.push_back({givenUp ? NewStore::kGivenUp : NewStore::kFailed, slots[next]});
        giveBack.push_back(slots[next++]);
        ended = !givenUp;
        continue;
      }
      const Clock::time_point start = Clock::now();
      const std::size_t first = next;
      bool refused = false, failed = false;
      std::size_t phoneAgain = records.size();  // a phone entry refused in the lock
      while (next < records.size()) {
        NewRecord& n = records[next];
        std::int32_t recNo = 0;
        ChangeSteps steps(fs);
        Book.LockRefused = false;
        const bool stored = steps.AddRecord(recNo, n.r.data()) && steps.AddKey(1, recNo, n.key1) &&
                            steps.AddKey(2, recNo, n.key2);
        if (!stored) {
          (Book.LockRefused ? refused : failed) = true;
          break;
        }
        ++next;
        if (!d.phoneAddAfterUnlock) {
          Book.LockRefused = false;
          PhoneAdd(n.r, true);
          // The question waits for the release: the cycle ends here.
          if (Book.LockRefused) {
            phoneAgain = next - 1;
            break;
          }
        }
        // Other stations get their turn; a kill loses no more than this.
        if (next - first >= kBatchRecords || Clock::now() - start >= kBatchTime) break;
      }
      bool retry = false;
      const bool released = UnlockForWrite(&retry);
      const std::size_t done = next;
      for (std::size_t i = first; i < done; ++i) {
        outcomes.push_back({released ? NewStore::kStored : NewStore::kUnsure, slots[i]});
      }
      if (!released) {
        // The record that failed was undone: its slot goes back, as after
        // any store that failed; the count leaves it unknown with the rest.
        if (refused || failed) {
          outcomes.push_back({NewStore::kUnsure, slots[next]});
          giveBack.push_back(slots[next++]);
        }
        ended = true;
        break;
      }
      if (d.phoneAddAfterUnlock) AddPhoneEntriesAfter(records, first, done);
      // Only the phone entry was refused: it is added in a cycle of its own.
      if (retry && phoneAgain < records.size()) PhoneAdd(records[phoneAgain].r, false);
      if (refused && retry) continue;  // the same record again
      if (refused || failed) {
        outcomes.push_back({refused ? NewStore::kGivenUp : NewStore::kFailed, slots[next]});
        giveBack.push_back(slots[next++]);
        ended = failed;
      }
    }
    // Slots claimed for records never tried go back too.
    for (; next < records.size(); ++next) giveBack.push_back(slots[next]);
    at += records.size();
    if (!ended && records.size() < wanted) {
      // The slot file failed (its error shown): nothing more is stored.
      outcomes.push_back({NewStore::kFailed, -1});
      ended = true;
    }
  }
  FreeLinkSlots(giveBack);
  return outcomes;
}

bool StoreNewRecord(const Record& given) {
  Record r = given;
  SetReserved(r, 0);
  if (IsEmptyRecord(Desc(), r)) return false;
  const std::vector<NewRecordOutcome> outcome = StoreNewRecords(std::span<const Record>(&r, 1));
  return !outcome.empty() && outcome.front().store == NewStore::kStored;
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
    ChangeSteps steps(fs);
    const bool ok =
        steps.PutRecord(recNo, stored.data(), std::vector<std::uint8_t>(now.begin(), now.end())) &&
        steps.DeleteKey(1, recNo, old1) && steps.DeleteKey(2, recNo, old2) &&
        steps.AddKey(1, recNo, new1) && steps.AddKey(2, recNo, new2);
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
    ChangeSteps steps(fs);
    const bool ok = steps.DeleteKey(1, recNo, key1) && steps.DeleteKey(2, recNo, key2) &&
                    steps.DeleteRecord(recNo);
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
