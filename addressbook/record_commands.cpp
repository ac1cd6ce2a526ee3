/*
 * Adds, edits and steps through records on the entry screen. New records are typed into a local
 * record, while updating and moving work on the shared Book.CurrentRecord and Book.CurrentRecNo.
 * Next and Prev both go through Move, which steps along key 1; SeatOnCurrentRecord puts that key's
 * position back on the current record.
 */
#include "addressbook/record_commands.h"

#include "addressbook/entry_screen.h"
#include "addressbook/lock_retry.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "common/field_editor.h"
#include "common/message_line.h"
#include "isam/database.h"

namespace book {

namespace {

// Reads CurrentRecNo into CurrentRecord with the lock rule; true when read.
bool ReadCurrent() {
  if (!RetryCall(
          [] { isam::DbGetRecord(Book.AddressSet, Book.CurrentRecNo, Book.CurrentRecord.data()); }))
    return false;
  return isam::DbOk;
}

bool Move(bool forward) {
  auto step = [forward](std::int32_t& recNo, std::string& key) {
    if (forward)
      isam::DbNextKey(Book.AddressSet, 1, recNo, key);
    else
      isam::DbPrevKey(Book.AddressSet, 1, recNo, key);
  };
  std::int32_t recNo = Book.CurrentRecNo;
  std::string key = Book.RecordShown ? RecordKey(Desc(), Book.CurrentRecord, 1) : std::string();
  if (!RetryCall([&] { step(recNo, key); })) return true;
  bool ok = isam::DbOk;
  const int first = isam::DbError;
  if (!ok && (first == isam::kErrNoNextKey || first == isam::kErrNoPrevKey)) {
    // The first step past the end gives the end code; the same step made again comes in at the
    // other end of the key.
    if (!RetryCall([&] { step(recNo, key); })) return true;
    ok = isam::DbOk;
  }
  if (ok) {
    Book.CurrentRecNo = recNo;
    const bool read = ReadCurrent();
    if (!read && !forward && Desc().prevShowsReadError && isam::DbError != 0)
      ShowDbError(isam::DbError);
    ClearEntryValues();
    ShowRecord(Book.CurrentRecord);
  }
  if (first == isam::kErrNoNextKey || first == isam::kErrNoPrevKey) return true;
  // ReadCurrent may have changed DbError, so the step's own code is put back for the caller. The
  // result tells of the step alone, not of the read.
  isam::DbError = static_cast<std::int16_t>(first);
  return first == 0;
}

}  // namespace

void AddRecords() {
  ClearEntryValues();
  common::KeyCode key = 0;
  do {
    Record r = ClearedRecord();
    key = EditRecord(r, EntryMode::kEdit);
    bool store = true;
    if (key == common::kKeyEsc) {
      store = false;
      if (!IsEmptyRecord(Desc(), r)) {
        // Only Y stores here, whereas UpdateRecord drops an edit only on N.
        store = common::AskFreshYesNo(kSaveQuestion, 1, Desc().help.saveQuestion) == 'Y';
        ClearMessageLine();
      }
    }
    if (store) StoreNewRecord(r);
    ShowRecordCount();
    ClearEntryValues();
  } while (key != common::kKeyEsc);
  Book.RecordShown = false;
}

void UpdateRecord() {
  // Kept because the read below overwrites CurrentRecord, and ShowNeighbour is given the record as
  // it was before.
  const Record shown = Book.CurrentRecord;
  isam::DbGetRecordRaw(Book.AddressSet, Book.CurrentRecNo, Book.CurrentRecord.data());
  if (!isam::DbOk) ShowDbError(isam::DbError);
  if (ReservedOf(Book.CurrentRecord) != 0) {
    // Gone since it was shown: a neighbour takes its place, as after Delete,
    // so that the next Update does not meet the same record again.
    common::ShowMessage(kDeletedByOther, true);
    ShowRecordCount();
    ShowNeighbour(shown);
    return;
  }
  ClearEntryValues();
  ShowRecord(Book.CurrentRecord);
  // Taken after the fresh read, so that SaveUpdate gets the stored state the edit began from, not
  // what the screen showed earlier.
  const Record preEdit = Book.CurrentRecord;
  const common::KeyCode key = EditRecord(Book.CurrentRecord, EntryMode::kEdit);
  const bool changed = !SameFields(Desc(), Book.CurrentRecord, preEdit);
  if (key == common::kKeyEsc && changed) {
    const common::KeyCode answer =
        common::AskFreshYesNo(kSaveQuestion, 1, Desc().help.saveQuestion);
    ClearMessageLine();
    if (answer == 'N') {
      Book.CurrentRecord = preEdit;
      ShowRecord(Book.CurrentRecord);
      return;
    }
  }
  if (!changed) return;
  SaveUpdate(preEdit);
}

bool NextRecord() {
  return Move(true);
}

bool PrevRecord() {
  return Move(false);
}

void SeatOnCurrentRecord() {
  isam::FileSet* fs = Book.AddressSet;
  const std::string want = RecordKey(Desc(), Book.CurrentRecord, 1);
  std::string key = want;
  std::int32_t recNo = 0;
  isam::DbSearchKey(fs, 1, recNo, key);
  // Several records may share a key, so equal entries are walked until the record number fits.
  // With CurrentRecNo 9 and a search that lands on record 4, the walk goes on to 9 and stops
  // there; a different key or an error also ends it.
  while (isam::DbOk && recNo != Book.CurrentRecNo && key == want)
    isam::DbNextKey(fs, 1, recNo, key);
}

}  // namespace book
