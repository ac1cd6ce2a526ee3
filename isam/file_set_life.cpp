#include "isam/file_set_life.h"

#include <charconv>
#include <string>

#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_create_new.h"
#include "isam/file_header.h"
#include "isam/file_names.h"
#include "isam/file_set_raw.h"
#include "isam/lock_errors.h"
#include "isam/lock_state.h"
#include "isam/network.h"
#include "isam/open_list.h"
#include "isam/set_claim.h"
#include "isam/write_back.h"
#include "platform/dos_file.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"

namespace isam {

namespace {

// Several programs share the phone book at once on this platform, so the
// shared kind is the default; QBX_NETKIND names another (0 single user).
// Something that is no number leaves the default; a number of a kind that
// is not offered is kept, and the network start refuses it (10310).
constexpr int kDefaultNetworkKind = 2;

int NetworkKindFromEnvironment() {
  std::optional<std::string> value = platform::EnvironmentValue("QBX_NETKIND");
  if (!value) return kDefaultNetworkKind;
  int kind = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), kind);
  if (ec != std::errc() || end != value->data() + value->size()) return kDefaultNetworkKind;
  return kind;
}

// 10140 met by the lock layer's own steps means another station's lock.
int Busy(int error) {
  return error == kErrDos ? kErrControlBusy : error;
}

void CloseQuietly(FileRec& f) {
  if (f.handle >= 0) platform::DosClose(f.handle);
  f.handle = -1;
}

// The new control file: one lock byte; the station area follows at the
// first open. False when another station created it first.
bool CreateControlFile(FileRec& control) {
  if (!FileCreateNew(control)) return false;
  const std::uint8_t lockByte = 0;
  FileWrite(control, &lockByte, 1);
  if (DbOk) {
    FileClose(control);
  } else {
    CloseQuietly(control);
  }
  return true;
}

void MarkSetShareable(const FileSet& fs) {
  LockProvider& locks = ActiveLocks();
  bool ok = locks.MarkShareable(fs.controlFile.name) && locks.MarkShareable(fs.dataFile.name);
  if (ok && fs.keyCount > 0) ok = locks.MarkShareable(fs.indexFile.name);
  if (!ok) Fail(kErrShareable);
}

// The end of the open, with the open lock held: the end marker of an
// existing control file is checked (a stale file is cut back and its
// station area written afresh), a new one gets its station area. The open
// lock is released on every path.
void SettleControlFile(FileSet& fs, bool existed) {
  LockProvider& locks = ActiveLocks();
  const platform::DosHandle h = fs.controlFile.handle;
  auto releaseOpenLock = [&] {
    if (!locks.UnlockRegion(h, kOpenLockOffset, kOpenLockLength)) Fail(kErrOpenLockRelease);
  };
  ChangeBits all(fs.keyCount);
  all.SetAll();
  if (existed) {
    const bool marker = ReadControlHead(fs.controlFile);
    if (!DbOk) {
      const int error = Busy(DbError);
      ResetResult();
      releaseOpenLock();
      if (DbOk) SetError(error);
      return;
    }
    if (marker) return releaseOpenLock();
    if (!locks.LockRegion(h, kStationAreaOffset, fs.lock->areaLength)) {
      releaseOpenLock();
      return SetError(kErrControlBusy);
    }
    CutBackControlFile(fs.controlFile);
    if (DbOk) PublishChanges(fs, all);
    UnlockWrite(fs);
    return;
  }
  PublishChanges(fs, all);
  if (DbOk) MarkSetShareable(fs);
  if (DbOk) {
    releaseOpenLock();
  } else {
    const int error = DbError;
    locks.UnlockRegion(h, kOpenLockOffset, kOpenLockLength);
    SetError(error);
  }
}

// The lock-layer open once the control file exists: control file opened
// and its open lock taken, the set claimed, the plain open, the lock state.
void OpenUnderControl(FileSet*& fs, const SetNameParts& parts, FileRec control, bool existed,
                      std::int32_t recordLength) {
  LockProvider& locks = ActiveLocks();
  FileOpen(control, NetworkActive);
  if (!DbOk) return SetError(kErrControlBusy);
  if (!locks.LockRegion(control.handle, kOpenLockOffset, kOpenLockLength)) {
    CloseQuietly(control);
    return SetError(kErrControlBusy);
  }
  std::string claimKey;
  std::uint32_t claimOffset = 0, claimLength = 0;
  locks.PresenceRegion(OwnStation(), claimOffset, claimLength);
  if (!ClaimControlFile(control.name, claimOffset, claimLength, claimKey)) {
    locks.UnlockRegion(control.handle, kOpenLockOffset, kOpenLockLength);
    CloseQuietly(control);
    return SetError(kErrControlBusy);
  }
  auto giveUp = [&](int error) {
    locks.UnlockRegion(control.handle, kOpenLockOffset, kOpenLockLength);
    ReleaseControlFile(claimKey);
    CloseQuietly(control);
    SetError(error);
  };

  FileRec data;
  InitFileRec(data, ForceExtension(parts.data, "DAT"));
  const bool dataThere = FileExists(data);
  if (!DbOk) return giveUp(Busy(DbError));
  if (!dataThere) {
    const bool rebuilding = RebuildUnfinished(parts.data);
    if (!DbOk) return giveUp(Busy(DbError));
    return giveUp(rebuilding ? kErrSetNotUsable : kErrFileNotFound);
  }
  if (platform::FreeMemory() < kLockStateBytes) return giveUp(kErrLockStateMemory);

  // The plain open's first check, made here because it opens a fresh
  // variable.
  if (IsOpen(fs)) return giveUp(kErrSetAlreadyOpen);
  FileSet* opened = nullptr;
  OpenFileSetRaw(opened, parts.data, parts.index, NetworkActive, recordLength);
  if (!DbOk) return giveUp(Busy(DbError));
  if (!platform::TakeMemory(kLockStateBytes)) {
    CloseFileSetRaw(opened);
    return giveUp(kErrLockStateMemory);
  }
  opened->controlFile = control;
  opened->lock = new LockState(MakeLockState(opened->keyCount));
  opened->lock->claimKey = claimKey;

  SettleControlFile(*opened, existed);
  if (!DbOk) {
    const int error = DbError;
    DbCloseFileSet(opened);
    return SetError(error);
  }
  fs = opened;
}

}  // namespace

void DbStartup() {
  OpenListClear();
  ResetNetwork();
  Settings.networkKind = NetworkKindFromEnvironment();
  platform::AddExitProc([] { DbCloseAll(); });
}

void DbCreateFileSet(FileSet*& fs, std::string_view name, std::int32_t recordLength, int keyCount,
                     const KeyTable& keys) {
  ResetResult();
  if (IsOpen(fs)) return Fail(kErrSetAlreadyOpen);
  FileSet* created = nullptr;
  CreateFileSetRaw(created, name, recordLength, keyCount, keys);
  if (!DbOk) return;
  CloseFileSetRaw(created);
  if (!DbOk) {
    EraseFileSetFiles(name);
    ResetResult();
    return SetError(kErrCreateReopen);
  }
  DbOpenFileSet(fs, name, recordLength);
}

void DbOpenFileSet(FileSet*& fs, std::string_view name, std::int32_t recordLength) {
  ResetResult();
  const SetNameParts parts = SplitSetName(name);
  FileRec control;
  InitFileRec(control, ForceExtension(parts.data, "DIA"));
  const bool existed = FileExists(control);
  if (!DbOk) return SetError(Busy(DbError));
  const bool createdHere = !existed && CreateControlFile(control);
  if (DbOk) OpenUnderControl(fs, parts, control, !createdHere, recordLength);
  if (!DbOk && createdHere) {
    const int error = DbError;
    platform::DosErase(control.name);
    SetError(error);
  }
}

void DbCloseFileSet(FileSet*& fs) {
  ResetResult();
  if (!IsOpen(fs)) return Fail(kErrSetNotOpen);
  LockState* ls = fs->lock;
  if (ls == nullptr) return CloseFileSetRaw(fs);
  if (ls->writeLocked) return Fail(kErrStillWriteLocked);
  UnlockOwnSlot(*fs);  // a read lock an interrupted call left
  CloseFileSetRaw(fs);
  if (DbError == kErrDriveNotReady) return;  // still open, lock state and all
  ReleaseControlFile(ls->claimKey);
  delete ls;
  platform::GiveMemory(kLockStateBytes);
}

void DbFlushAll() {
  ResetResult();
  for (OpenNode* n = OpenListHead(); n != nullptr; n = n->next) {
    FileSet& fs = *n->set;
    if (!fs.changed || (fs.shared && NetworkActive)) continue;
    if (fs.unfinished) return Fail(kErrSetNotUsable);
    FlushSetPages(&fs, false);
    if (DbOk && fs.keyCount > 0) FileFlush(fs.indexFile, fs.shared);
    // The records on the disk before the header that says they are whole.
    if (DbOk) FileCommit(fs.dataFile);
    if (DbOk) WriteHeader(fs, 0, 0);
    if (DbOk) FileFlush(fs.dataFile, fs.shared);
    if (!DbOk) return;
    fs.desc[0].headerChanged = false;
    fs.changed = false;
  }
}

void DbCloseAll() {
  ResetResult();
  int firstError = 0;
  for (OpenNode* n = OpenListHead(); n != nullptr;) {
    OpenNode* next = n->next;
    FileSet* fs = n->set;
    if (fs->lock != nullptr) {
      DbCloseFileSet(fs);
    } else {
      CloseFileSetRaw(fs);
    }
    if (!DbOk && firstError == 0) firstError = DbError;
    n = next;
  }
  ResetResult();
  if (firstError != 0) SetError(firstError);
}

}  // namespace isam
