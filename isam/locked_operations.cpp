/*
 * Runs record and key operations of the plain layer inside the locking rule. The public functions
 * hand their plain call as a lambda to Read or Change, which check the set, see to the lock, run
 * the call and turn a DOS error into the operation's own number. Read holds the station's slot
 * around the call when the set has lock state but no write lock; Change demands that lock
 * beforehand. DbFileLength, DbAllowReposition and the raw forms go past both and take no lock.
 */
#include "isam/locked_operations.h"

#include "isam/data_blocks.h"
#include "isam/data_file.h"
#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/index_file.h"
#include "isam/lock_errors.h"
#include "isam/lock_state.h"
#include "isam/open_list.h"

namespace isam {

namespace {

// A set pointer that is neither nil (the plain forms report that) nor open
// would be a freed block.
bool Known(const FileSet* fs) {
  ResetResult();
  // IsOpen compares addresses without reading the block, so even a freed pointer can be tested;
  // this has to come before fs->lock is touched.
  if (fs == nullptr || IsOpen(fs)) return true;
  Fail(kErrInvalidHandle);
  return false;
}

bool HasLockState(const FileSet* fs) {
  return fs != nullptr && fs->lock != nullptr;
}

// A DOS or lock failure inside a locked operation becomes its own number.
void Convert(int busyNumber) {
  // Only 10140 is replaced: a get that met a lock ends as 10363, while a 10341 from the release
  // passes through unchanged.
  if (!DbOk && DbError == kErrDos) SetError(busyNumber);
}

// A read: outside the write lock it holds this station's slot for the call.
template <typename Operation>
void Read(FileSet* fs, int busyNumber, Operation operation) {
  if (!Known(fs)) return;
  // The write lock covers the whole station area, own slot included, so under it the slot is
  // neither taken nor released here.
  const bool momentary = HasLockState(fs) && !fs->lock->writeLocked;
  // Refresh keeps the slot locked only when it succeeds, so a failure returns without an unlock.
  if (momentary && !Refresh(*fs, false)) return Convert(busyNumber);
  operation();
  if (momentary && !UnlockOwnSlot(*fs)) Fail(kErrReadLockRelease);
  Convert(busyNumber);
}

// A change: only under the write lock.
template <typename Operation>
void Change(FileSet* fs, int needsLockNumber, int busyNumber, Operation operation) {
  if (!Known(fs)) return;
  if (HasLockState(fs) && !fs->lock->writeLocked) return Fail(needsLockNumber);
  operation();
  Convert(busyNumber);
}

}  // namespace

void DbAddRecord(FileSet* fs, std::int32_t& recNo, const void* buffer) {
  Change(fs, kErrAddNeedsLock, kErrLockedAddRecord, [&] { plain::AddRecord(fs, recNo, buffer); });
}

void DbPutRecord(FileSet* fs, std::int32_t recNo, const void* buffer) {
  Change(fs, kErrPutNeedsLock, kErrLockedPutRecord, [&] { plain::PutRecord(fs, recNo, buffer); });
}

void DbGetRecord(FileSet* fs, std::int32_t recNo, void* buffer) {
  Read(fs, kErrLockedGetRecord, [&] { plain::GetRecord(fs, recNo, buffer); });
}

void DbDeleteRecord(FileSet* fs, std::int32_t recNo) {
  Change(fs, kErrDeleteNeedsLock, kErrLockedDeleteRecord, [&] { plain::DeleteRecord(fs, recNo); });
}

std::int32_t DbUsedRecords(FileSet* fs) {
  // Stays 0 when the set is not open or the refresh fails, as the lambda then does not run.
  std::int32_t used = 0;
  Read(fs, kErrLockedUsedRecords, [&] { used = plain::UsedRecords(fs); });
  return used;
}

std::int32_t DbUsedRecordsRaw(FileSet* fs) {
  if (!Known(fs)) return 0;
  return plain::UsedRecords(fs);
}

std::int32_t DbFileLength(FileSet* fs) {
  if (!Known(fs)) return 0;
  return plain::FileLength(fs);
}

void DbGetRecordRaw(FileSet* fs, std::int32_t recNo, void* buffer) {
  if (!Known(fs)) return;
  // Without a refresh the blocks kept of a shared set may be stale.
  if (HasLockState(fs) && fs->shared && NetworkActive && !fs->lock->writeLocked) {
    ReadSlotFromFile(*fs, recNo, buffer);
  } else {
    plain::GetRecord(fs, recNo, buffer);
  }
  if (DbOk || DbError != kErrDos) return;
  // Another station holds the record's first 4 bytes: the rest is read.
  ResetResult();
  const auto length = std::uint32_t(fs->desc[0].slotSize);
  if (length > 4) {
    // With 100-byte records this reads 96 bytes, from the slot's offset plus 4 into buffer plus 4.
    FileReadAt(fs->dataFile, SlotOffset(*fs, 0, recNo) + 4, length - 4,
               static_cast<std::uint8_t*>(buffer) + 4);
  }
  SetError(DbOk ? int(kErrRawPrefixLocked) : int(kErrLockedRawReadAgain));
}

void DbAddKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key) {
  Change(fs, kErrAddKeyNeedsLock, kErrLockedAddKey, [&] { plain::AddKey(fs, keyNo, recNo, key); });
}

void DbDeleteKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key) {
  Change(fs, kErrDeleteKeyNeedsLock, kErrLockedDeleteKey,
         [&] { plain::DeleteKey(fs, keyNo, recNo, key); });
}

void DbFindKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string_view key) {
  Read(fs, kErrLockedFindKey, [&] { plain::FindKey(fs, keyNo, recNo, key); });
}

void DbSearchKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key) {
  Read(fs, kErrLockedSearchKey, [&] { plain::SearchKey(fs, keyNo, recNo, key); });
}

// When another station changed anything, the refresh before the step clears positionValid for
// every file of the set, so plain::NextKey can meet an invalid position although the call before
// left a valid one.
void DbNextKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key) {
  Read(fs, kErrLockedNextKey, [&] { plain::NextKey(fs, keyNo, recNo, key); });
}

void DbPrevKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key) {
  Read(fs, kErrLockedPrevKey, [&] { plain::PrevKey(fs, keyNo, recNo, key); });
}

void DbClearKey(FileSet* fs, int keyNo) {
  Read(fs, kErrLockedClearKey, [&] { plain::ClearKey(fs, keyNo); });
}

void DbAllowReposition(FileSet* fs, int keyNo) {
  if (Known(fs)) plain::AllowReposition(fs, keyNo);
}

}  // namespace isam
