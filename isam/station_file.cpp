#include "isam/station_file.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "isam/error_model.h"
#include "isam/file_create_new.h"
#include "isam/file_layer.h"
#include "isam/lock_errors.h"
#include "isam/station_number.h"

namespace isam {

namespace {

constexpr std::uint32_t kStationBytes = kMaxNetStation;
constexpr std::uint32_t kLifeOffset = kStationBytes;  // + i - 1: station i's life lock
constexpr int kLockTries = 10;
// Between two tries: on DOS one try took a network round trip.
constexpr auto kLockPause = std::chrono::milliseconds(5);

// The station this process runs as, and the handle that holds its life lock.
struct HeldStation {
  platform::DosHandle handle = -1;
  int number = -1;
};
HeldStation held;

void DropHeld() {
  if (held.handle >= 0) platform::DosClose(held.handle);
  held = {};
}

// Opens the station file shared, creating it when it is missing (never
// truncating one that another station has just created).
void OpenOrCreate(FileRec& f) {
  FileOpen(f, true);
  if (DbOk || DbError != kErrFileNotFound) return;
  ResetResult();
  if (!FileCreateNew(f) && DbOk) FileOpen(f, true);
}

bool LockStationBytes(const FileRec& f) {
  for (int i = 0; i < kLockTries; ++i) {
    if (i > 0) std::this_thread::sleep_for(kLockPause);
    if (platform::DosLockRegion(f.handle, 0, kStationBytes) == platform::kDosOk) return true;
  }
  Fail(kErrStationFileLocked);
  return false;
}

void UnlockStationBytes(const FileRec& f) {
  if (platform::DosUnlockRegion(f.handle, 0, kStationBytes) != platform::kDosOk) {
    Fail(kErrStationFileUnlock);
  }
}

// Whether the file locked through f is still the one under its name: the
// last station to leave erases the file, and a station that opened it just
// before must not take a number in a file nobody else sees. A second handle
// on the same file is refused the lock f holds.
bool StillUnderItsName(const FileRec& f) {
  platform::DosHandle other = -1;
  if (platform::DosOpen(f.name, platform::kDosReadWrite | platform::kDosDenyNone, other) !=
      platform::kDosOk) {
    return false;
  }
  bool same = platform::DosLockRegion(other, 0, 1) != platform::kDosOk;
  platform::DosClose(other);
  return same;
}

void ReadStationBytes(FileRec& f, std::uint8_t (&bytes)[kStationBytes]) {
  for (std::uint8_t& b : bytes) b = 0;  // a short file: the rest is free
  FileSeek(f, 0);
  if (DbOk) FileRead(f, bytes, kStationBytes);
}

void CloseQuietly(FileRec& f) {
  if (f.handle >= 0) platform::DosClose(f.handle);
  f.handle = -1;
}

}  // namespace

int TakenStation() {
  return held.number;
}

void DbTakeStation(std::string_view name) {
  ResetResult();
  FileRec f;
  InitFileRec(f, name);
  // A file erased and created again meanwhile is opened once more.
  for (int attempt = 0;; ++attempt) {
    OpenOrCreate(f);
    if (!DbOk) return;
    if (!LockStationBytes(f)) return CloseQuietly(f);
    if (StillUnderItsName(f)) break;
    CloseQuietly(f);
    if (attempt + 1 == kLockTries) return Fail(kErrStationFileLocked);
  }

  std::uint8_t bytes[kStationBytes];
  ReadStationBytes(f, bytes);
  int number = -1;
  for (std::uint32_t i = 0; DbOk && i < kStationBytes; ++i) {
    // Free, or taken by a station that is gone; a free byte whose life
    // lock is still held belongs to a station that is just leaving.
    if (platform::DosLockRegion(f.handle, kLifeOffset + i, 1) == platform::kDosOk) {
      number = static_cast<int>(i) + 1;
      break;
    }
  }
  if (DbOk && number < 0) Fail(kErrNoFreeStation);
  if (DbOk) {
    bytes[number - 1] = 1;
    FileWriteAt(f, 0, kStationBytes, bytes);
  }
  UnlockStationBytes(f);
  if (!DbOk) return CloseQuietly(f);
  DropHeld();
  held.handle = f.handle;
  held.number = number;
}

void DbReleaseStation(std::string_view name) {
  ResetResult();
  FileRec f;
  InitFileRec(f, name);
  FileOpen(f, true);
  if (!DbOk) return;
  int number = (Station >= 1 && Station <= kMaxNetStation) ? Station : held.number;
  if (number < 1 || number > kMaxNetStation) {
    Fail(kErrStationRange);
    return CloseQuietly(f);
  }
  if (!LockStationBytes(f)) return CloseQuietly(f);
  std::uint8_t bytes[kStationBytes];
  ReadStationBytes(f, bytes);
  if (!DbOk) {
    UnlockStationBytes(f);
    return CloseQuietly(f);
  }
  bytes[number - 1] = 0;
  bool anyLeft = false;
  for (std::uint8_t b : bytes) anyLeft = anyLeft || b != 0;
  if (anyLeft) {
    FileWriteAt(f, 0, kStationBytes, bytes);
    UnlockStationBytes(f);
    if (DbOk) FileClose(f);
  } else {
    // Erased while still locked, so that a station waiting for the lock
    // finds the name gone (StillUnderItsName) instead of a number in a dead
    // file.
    FileErase(f);
    if (DbOk) FileClose(f);
  }
  CloseQuietly(f);
  if (DbOk && number == held.number) DropHeld();
}

}  // namespace isam
