// The error numbers of the lock layer, the station file and the rebuild
// (the engine's other numbers are in isam/error_model.h).
#pragma once

#include <cstdint>

namespace isam {

enum LockErrorNumber : std::int16_t {
  kErrStationFileLocked = 10301,  // still locked after 10 attempts
  kErrStationFileUnlock = 10302,
  kErrNoFreeStation = 10303,
  kErrStationRange = 10304,  // station to release outside 1..50
  kErrNetStart = 10310,
  kErrNetStop = 10315,
  kErrCreateReopen = 10320,  // create: closing the new set failed
  kErrStillWriteLocked = 10321,
  kErrWriteLockRefused = 10330,
  kErrLockRelease = 10340,
  kErrReadLockRelease = 10341,
  kErrOpenLockRelease = 10342,
  kErrControlBusy = 10355,
  kErrLockStateMemory = 10356,
  kErrShareable = 10357,
  // A DOS or lock failure inside a locked operation.
  kErrLockedClearKey = 10359,
  kErrLockedRawRead = 10361,
  kErrLockedGetRecord = 10363,
  kErrLockedFindKey = 10364,
  kErrLockedSearchKey = 10365,
  kErrLockedPutRecord = 10368,
  kErrLockedAddRecord = 10369,
  kErrLockedDeleteRecord = 10370,
  kErrLockedAddKey = 10371,
  kErrLockedDeleteKey = 10372,
  kErrLockedNextKey = 10373,
  kErrLockedPrevKey = 10374,
  kErrLockedUsedRecords = 10380,
  kErrLockedRawReadAgain = 10387,
  // A change without the write lock.
  kErrPutNeedsLock = 10375,
  kErrAddNeedsLock = 10376,
  kErrDeleteNeedsLock = 10377,
  kErrAddKeyNeedsLock = 10378,
  kErrDeleteKeyNeedsLock = 10379,
  // Rebuild.
  kErrBackupMove = 10410,
  kErrRebuildMemory = 10411,
  kErrRebuildRecordLength = 10412,
  kErrRebuildStopped = 10413,
};

}  // namespace isam
