#include "isam/lock_state.h"

#include <algorithm>
#include <vector>

#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/lock_errors.h"
#include "isam/network.h"
#include "isam/page_buffers.h"

namespace isam {

namespace {

platform::DosHandle Control(const FileSet& fs) {
  return fs.controlFile.handle;
}

std::uint32_t OwnSlotOffset(const FileSet& fs) {
  return ControlSlotOffset(OwnStation(), fs.lock->slotSize);
}

// Reads structure i's header again as another station left it. Its shape
// (key count, record length, page size) is fixed at creation; a header
// that says otherwise, or holds values no file has, is damaged, and the
// block keeps its own values.
bool ReloadHeader(FileSet& fs, int i) {
  const std::uint8_t keyCount = fs.keyCount;
  FileDesc before = fs.desc[i];
  ReadHeader(fs, i);
  if (!DbOk) return false;
  if (fs.keyCount != keyCount || fs.desc[i].slotSize != before.slotSize || !HeaderInRange(fs, i)) {
    fs.keyCount = keyCount;
    fs.desc[i] = before;
    Fail(kErrDamaged);
    return false;
  }
  fs.desc[i].headerChanged = false;
  return true;
}

// Drops what the bits say other stations changed. A failure leaves
// forceRefresh set, so the next refresh reloads everything.
bool ApplyChanges(FileSet& fs, ChangeBits bits) {
  LockState& ls = *fs.lock;
  if (ls.forceRefresh) {
    bits.SetAll();
    ls.forceRefresh = false;
  }
  if (!bits.Test(bits.AnyBit())) return true;
  // Bit 0 names the data file only when its header changed: a station that
  // rewrote records in place says no more than that something changed, so
  // the kept blocks go whenever anything did.
  DiscardIndexPages(&fs, 0);
  const std::vector<std::uint8_t> zeros(ls.slotSize, 0);
  FileWriteAt(fs.controlFile, OwnSlotOffset(fs), ls.slotSize, zeros.data());
  if (!DbOk) {
    ls.forceRefresh = true;
    return false;
  }
  for (int i = 0; i <= fs.keyCount; ++i) {
    if (!bits.Test(i)) continue;
    if (i >= 1) DiscardIndexPages(&fs, i);
    if (!ReloadHeader(fs, i)) {
      ls.forceRefresh = true;
      return false;
    }
  }
  std::int32_t rows = 0;
  for (int i = 0; i <= fs.keyCount; ++i) {
    fs.desc[i].positionValid = false;
    if (i >= 1) rows = std::max(rows, fs.desc[i].allocated);
  }
  fs.rowsAllocated = rows;
  fs.rowsWritten = rows;  // another station's release wrote them
  return true;
}

// A control file without its end marker (left by an interrupted first
// open): cut back to the lock byte, every file reloaded, the station area
// written afresh so that every other station reloads too.
bool RepairStaleControlFile(FileSet& fs, bool holdingWriteLock) {
  if (!holdingWriteLock && !LockWrite(fs)) return false;
  CutBackControlFile(fs.controlFile);
  ChangeBits all(fs.keyCount);
  all.SetAll();
  if (DbOk) ApplyChanges(fs, all);
  if (DbOk) PublishChanges(fs, all);
  if (!holdingWriteLock) {
    UnlockWrite(fs);
    if (DbOk) LockOwnSlot(fs);
  }
  return DbOk;
}

}  // namespace

LockState MakeLockState(int keyCount) {
  LockState ls;
  ls.slotSize = ControlSlotSize(keyCount);
  ls.areaLength = std::uint32_t(ls.slotSize) * std::uint32_t(MaxStation + 1);
  return ls;
}

int OwnStation() {
  return Station < 0 ? 0 : Station;
}

void SpinDelay(long count) {
  for (long i = 0; i < count; ++i) asm volatile("" ::: "memory");  // kept by the compiler
}

bool LockWrite(FileSet& fs) {
  LockProvider& locks = ActiveLocks();
  if (!locks.LockRegion(Control(fs), kOpenLockOffset, kOpenLockLength)) {
    Fail(kErrWriteLockRefused);
    return false;
  }
  const int tries = std::max(1, Settings.lockRetries);
  for (int i = 0; i < tries; ++i) {
    if (i > 0) SpinDelay(Settings.lockRetryDelay);
    if (locks.LockRegion(Control(fs), kStationAreaOffset, fs.lock->areaLength)) return true;
  }
  locks.UnlockRegion(Control(fs), kOpenLockOffset, kOpenLockLength);
  Fail(kErrWriteLockRefused);
  return false;
}

bool UnlockWrite(FileSet& fs) {
  LockProvider& locks = ActiveLocks();
  bool area = locks.UnlockRegion(Control(fs), kStationAreaOffset, fs.lock->areaLength);
  bool open = locks.UnlockRegion(Control(fs), kOpenLockOffset, kOpenLockLength);
  if (area && open) return true;
  Fail(kErrLockRelease);
  return false;
}

bool LockOwnSlot(FileSet& fs) {
  if (ActiveLocks().LockRegion(Control(fs), OwnSlotOffset(fs), fs.lock->slotSize)) return true;
  Fail(kErrDos);
  return false;
}

bool UnlockOwnSlot(FileSet& fs) {
  return ActiveLocks().UnlockRegion(Control(fs), OwnSlotOffset(fs), fs.lock->slotSize);
}

bool Refresh(FileSet& fs, bool holdingWriteLock) {
  if (!holdingWriteLock && !LockOwnSlot(fs)) return false;
  const bool marker = ReadControlHead(fs.controlFile);
  ChangeBits bits(fs.keyCount);
  if (DbOk && marker) {
    ReadStationBytes(fs.controlFile, OwnSlotOffset(fs), fs.lock->slotSize, bits.Data());
  }
  if (!DbOk || !marker) {
    if (!holdingWriteLock) UnlockOwnSlot(fs);
    if (!DbOk) return false;
    return RepairStaleControlFile(fs, holdingWriteLock);
  }
  if (ApplyChanges(fs, bits)) return true;
  if (!holdingWriteLock) UnlockOwnSlot(fs);
  return false;
}

ChangeBits CollectChanges(const FileSet& fs) {
  ChangeBits bits(fs.keyCount);
  for (int i = 0; i <= fs.keyCount; ++i) {
    if (fs.desc[i].headerChanged || fs.desc[i].headerWritten) bits.Set(i);
  }
  if (fs.changed) bits.Set(bits.AnyBit());
  return bits;
}

void PublishChanges(FileSet& fs, const ChangeBits& bits) {
  const std::uint16_t slotSize = fs.lock->slotSize;
  const int slots = MaxStation + 1;
  const int perChunk = std::max(1, 501 / int(slotSize));
  const bool readFirst = !bits.AllSet();
  const int own = OwnStation();
  std::vector<std::uint8_t> chunk;
  for (int first = 0; first < slots && DbOk; first += perChunk) {
    const int n = std::min(perChunk, slots - first);
    const std::uint32_t bytes = std::uint32_t(n) * slotSize;
    // The first chunk goes out behind the end marker at offset 1.
    chunk.assign(sizeof(platform::LeU16) + bytes, 0);
    std::uint8_t* area = chunk.data() + sizeof(platform::LeU16);
    if (readFirst)
      ReadStationBytes(fs.controlFile, ControlSlotOffset(first, slotSize), bytes, area);
    if (!DbOk) return;
    for (int s = std::max(first, 1); s < first + n; ++s) {
      std::uint8_t* slot = area + std::uint32_t(s - first) * slotSize;
      for (std::uint16_t b = 0; b < slotSize; ++b) {
        slot[b] = s == own ? 0 : std::uint8_t(slot[b] | bits.Data()[b]);
      }
    }
    if (first == 0) {
      const platform::LeU16 marker = kControlEndMarker;
      std::copy_n(reinterpret_cast<const std::uint8_t*>(&marker), sizeof marker, chunk.data());
      FileWriteAt(fs.controlFile, 1, std::uint32_t(chunk.size()), chunk.data());
    } else {
      FileWriteAt(fs.controlFile, ControlSlotOffset(first, slotSize), bytes, area);
    }
  }
}

}  // namespace isam
