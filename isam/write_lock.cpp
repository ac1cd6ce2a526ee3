#include "isam/write_lock.h"

#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/lock_errors.h"
#include "isam/lock_state.h"
#include "isam/network.h"
#include "isam/open_list.h"
#include "isam/write_back.h"

namespace isam {

namespace {

// Under the write lock the dirty byte is 0 unless this station has written
// it: a 1 left by another is a change that never finished. So is one of
// this station's own that stopped half way.
void CheckFinished(FileSet& fs) {
  if (fs.unfinished) return Fail(kErrSetNotUsable);
  if (fs.changed) return;
  std::uint8_t dirty = 0;
  FileReadAt(fs.dataFile, kDirtyByteOffset, 1, &dirty);
  if (DbOk && dirty != 0) Fail(kErrSetNotUsable);
}

bool LockOne(FileSet& fs) {
  if (!LockWrite(fs)) return false;
  Refresh(fs, true);
  if (DbOk) CheckFinished(fs);
  if (!DbOk) {
    UnlockWrite(fs);
    return false;
  }
  fs.lock->writeLocked = true;
  for (FileDesc& d : fs.desc) d.headerWritten = false;
  return true;
}

void UnlockOne(FileSet& fs) {
  ChangeBits bits = CollectChanges(fs);
  const bool changedHere = fs.changed;
  FlushSetPages(&fs, false);
  // A change that stopped half way keeps the dirty byte 1 it wrote.
  const std::uint8_t dirty = fs.unfinished ? 1 : 0;
  // Pages, records and index headers on the disk before the dirty byte 0:
  // a change whose release has returned survives a power cut, and a cut
  // cannot leave a set that opens as sound with a part of a change
  // missing. The 0 itself is not waited for: until the host writes it, a
  // cut leaves the set refused as unfinished and the rebuild finds the
  // change, and the next change's 1 would overwrite it anyway.
  if (DbOk && changedHere) CommitSetFiles(fs);
  if (DbOk) {
    if (fs.desc[0].headerChanged) {
      WriteHeader(fs, 0, dirty);
      if (DbOk) fs.desc[0].headerChanged = false;
    } else {
      FileWriteAt(fs.dataFile, kDirtyByteOffset, 1, &dirty);
    }
  }
  if (DbOk) PublishChanges(fs, bits);
  if (DbOk && fs.unfinished) Fail(kErrSetNotUsable);
  const bool written = DbOk;
  UnlockWrite(fs);
  fs.lock->writeLocked = false;
  // The next change writes the dirty byte 1 again, so that a program that
  // dies inside a later write lock leaves the set marked unfinished.
  if (written) fs.changed = false;
}

}  // namespace

void DbLockAll() {
  ResetResult();
  for (OpenNode* n = OpenListHead(); n != nullptr; n = n->next) {
    FileSet& fs = *n->set;
    if (fs.lock == nullptr || fs.lock->writeLocked) continue;
    if (!LockOne(fs)) break;
  }
  if (DbOk) return;
  const int error = DbError;
  DbUnlockAll();
  SetError(error);
  // Stations that retry at the same moment drift apart.
  SpinDelay(99L * OwnStation());
}

void DbUnlockAll() {
  ResetResult();
  int lastError = 0;
  for (OpenNode* n = OpenListHead(); n != nullptr; n = n->next) {
    FileSet& fs = *n->set;
    if (fs.lock == nullptr || !fs.lock->writeLocked) continue;
    ResetResult();
    UnlockOne(fs);
    if (!DbOk) lastError = DbError;
  }
  ResetResult();
  if (lastError != 0) SetError(lastError);
}

}  // namespace isam
