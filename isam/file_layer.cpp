/*
 * Wraps the DOS file calls so that their failures end up in DbOk and DbError under the engine's
 * numbers. A FileRec tracks the DOS position and whether the host handle really stands there:
 * positioned transfers update the first and clear hostAtPosition, and plain reads and writes catch
 * up through SyncPosition. Writes set uncommitted, which lets FileCommit skip files with nothing
 * new. The functions do not test DbOk on entry, so a caller that must stop after an earlier
 * failure tests it between steps.
 */
#include "isam/file_layer.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "platform/mapped_reads.h"
#include "platform/network_files.h"

namespace isam {

namespace {

using platform::DosHandle;

constexpr std::uint32_t kChunk = 65520;  // most bytes one DOS call moves
constexpr std::uint64_t kDosFileLimit = 0x100000000ULL;

// Per-operation translation of the DOS codes that keep their own numbers.
struct CodeMap {
  int dos;
  int engine;
};

// The first matching entry wins, and a code outside the map becomes kErrDos. Since it reports
// through Fail, a number recorded by an earlier step stays.
void FailWith(int dosCode, std::initializer_list<CodeMap> map) {
  for (const CodeMap& m : map) {
    if (m.dos == dosCode) return Fail(m.engine);
  }
  Fail(kErrDos);
}

// True when the call succeeded; otherwise the failure is recorded.
bool Check(int dosCode, std::initializer_list<CodeMap> map) {
  // A critical error met inside the call outranks the returned code, even kDosOk.
  if (!CriticalErrorCheck(dosCode)) return false;
  if (dosCode == platform::kDosOk) return true;
  FailWith(dosCode, map);
  return false;
}

constexpr std::initializer_list<CodeMap> kHandleMap = {
    {platform::kDosInvalidHandle, kErrInvalidHandle}};

// Brings the host position to the DOS position before a plain transfer.
bool SyncPosition(FileRec& f) {
  // After FileReadAt of 100 bytes at 500, position is 600 and the flag is false; the next FileRead
  // seeks to 600 before it reads.
  if (f.hostAtPosition) return true;
  std::uint32_t pos = 0;
  if (!Check(platform::DosSeek(f.handle, f.position, 0, pos), kHandleMap)) return false;
  f.hostAtPosition = true;
  return true;
}

void Opened(FileRec& f, DosHandle h, bool created) {
  f.handle = h;
  // A created file counts as uncommitted before its first write, so FileCommit acts on it even
  // while it is empty.
  f.uncommitted = created;
  f.position = 0;
  f.hostAtPosition = true;
  // On a network file system the host's cache of this machine is not the
  // server's file: every file of a set, its control file too, reads the
  // server and has its writes there before a lock is let go.
  if (platform::DosOnNetworkFileSystem(h)) {
    platform::DosShareSafely(h);
  } else if (f.mapReads) {
    platform::DosMapReads(h);
  }
}

}  // namespace

// Uses up the flags it reports, so that one condition is not charged to the next call as well.
// Drive not ready comes first and clears both.
bool CriticalErrorCheck(int dosCode) {
  if (CritNotReady || dosCode == platform::kDosDriveNotReady) {
    CritNotReady = false;
    CritTemporary = false;
    Fail(kErrDriveNotReady);
    return false;
  }
  if (CritTemporary) {
    CritTemporary = false;
    Fail(kErrDos);
    return false;
  }
  return true;
}

// Cuts a name that does not fit, keeping the last byte for the terminating 0. The handle becomes
// -1 without a close, so an open file's handle must be put back by the caller, as FileRename does.
// The flags mapReads and uncommitted are left alone.
void InitFileRec(FileRec& f, std::string_view name) {
  std::size_t n = std::min<std::size_t>(name.size(), sizeof f.name - 1);
  std::memset(f.name, 0, sizeof f.name);
  std::memcpy(f.name, name.data(), n);
  f.handle = -1;
  f.position = 0;
  f.hostAtPosition = true;
}

void FileCreate(FileRec& f) {
  DosHandle h = -1;
  if (Check(platform::DosCreate(f.name, 0, h),
            {{platform::kDosPathNotFound, kErrPathNotFound},
             {platform::kDosTooManyOpenFiles, kErrTooManyFiles}})) {
    Opened(f, h, true);
  }
}

void FileOpen(FileRec& f, bool shared) {
  DosHandle h = -1;
  std::uint8_t access = platform::kDosReadWrite | (shared ? platform::kDosDenyNone : 0);
  if (Check(platform::DosOpen(f.name, access, h),
            {{platform::kDosFileNotFound, kErrFileNotFound},
             {platform::kDosPathNotFound, kErrFileNotFound},
             {platform::kDosTooManyOpenFiles, kErrTooManyFiles},
             {platform::kDosInvalidAccess, kErrInvalidAccess}})) {
    Opened(f, h, false);
  }
}

void FileClose(FileRec& f) {
  // After a failed close the handle is kept, so the file still counts as open.
  if (Check(platform::DosClose(f.handle), kHandleMap)) f.handle = -1;
}

void FileErase(const FileRec& f) {
  Check(platform::DosErase(f.name), {{platform::kDosFileNotFound, kErrFileNotFound},
                                     {platform::kDosPathNotFound, kErrFileNotFound}});
}

void FileRename(FileRec& f, std::string_view newName) {
  // Copied first, because InitFileRec clears f.name before it copies and would wipe a newName that
  // points into it.
  std::string to(newName);
  if (Check(platform::DosRename(f.name, to), {{platform::kDosFileNotFound, kErrFileNotFound},
                                              {platform::kDosPathNotFound, kErrFileNotFound},
                                              {platform::kDosNotSameDevice, kErrPathNotFound}})) {
    DosHandle h = f.handle;
    std::uint32_t pos = f.position;
    bool at = f.hostAtPosition;
    InitFileRec(f, to);
    f.handle = h;
    f.position = pos;
    f.hostAtPosition = at;
  }
}

// A missing file is no failure: the result is false and DbOk stays. A critical error also gives
// false but is recorded, so only DbOk tells the two apart.
bool FileExists(const FileRec& f) {
  std::uint8_t attr = 0;
  int rc = platform::DosGetAttributes(f.name, attr);
  if (!CriticalErrorCheck(rc)) return false;
  return rc == platform::kDosOk;
}

void FileSeek(FileRec& f, std::uint32_t position) {
  std::uint32_t pos = 0;
  if (Check(platform::DosSeek(f.handle, position, 0, pos), kHandleMap)) {
    f.position = pos;
    f.hostAtPosition = true;
  }
}

// Returns the file's length and leaves the position there. 0 means an empty file or a failure,
// which DbOk tells apart.
std::uint32_t FileSeekEnd(FileRec& f) {
  std::uint32_t pos = 0;
  if (!Check(platform::DosSeek(f.handle, 0, 2, pos), kHandleMap)) return 0;
  f.position = pos;
  f.hostAtPosition = true;
  return pos;
}

// Fewer bytes than asked for is no failure here, and 0 means the end of the file; FileReadExact
// turns a short count into kErrShortRead.
std::uint32_t FileRead(FileRec& f, void* buffer, std::uint32_t count) {
  if (!SyncPosition(f)) return 0;
  std::uint32_t done = 0;
  if (!Check(platform::DosRead(f.handle, buffer, count, done), kHandleMap)) return 0;
  f.position += done;
  return done;
}

void FileReadExact(FileRec& f, void* buffer, std::uint32_t count) {
  std::uint32_t done = FileRead(f, buffer, count);
  if (DbOk && done < count) Fail(kErrShortRead);
}

void FileWrite(FileRec& f, const void* buffer, std::uint32_t count) {
  if (!SyncPosition(f)) return;
  // Set before the call, since a write that fails may still have put some bytes in the file.
  f.uncommitted = true;
  std::uint32_t done = 0;
  if (!Check(platform::DosWrite(f.handle, buffer, count, done), kHandleMap)) return;
  f.position += done;
  if (done < count) Fail(kErrShortWrite);
}

void FileReadAt(FileRec& f, std::uint64_t position, std::uint32_t count, void* buffer) {
  if (position + count > kDosFileLimit) return Fail(kErrShortRead);
  auto* p = static_cast<char*>(buffer);
  auto pos = static_cast<std::uint32_t>(position);
  // Runs at least once, so a count of 0 still makes one DOS call and reports an invalid handle.
  // 100000 bytes go as 65520 and 34480.
  do {
    std::uint32_t n = std::min(count, kChunk);
    std::uint32_t done = 0;
    if (!Check(platform::DosReadAt(f.handle, pos, p, n, done), kHandleMap)) return;
    f.position = pos + done;
    f.hostAtPosition = false;
    if (done < n) return Fail(kErrShortRead);
    pos += n;
    p += n;
    count -= n;
  } while (count > 0);
}

std::uint32_t FileReadAtMost(FileRec& f, std::uint64_t position, std::uint32_t count,
                             void* buffer) {
  // Makes a single DOS call, hence the limit of kChunk. A file that ends early is no failure: the
  // caller works from the returned count, as Load does to find how many whole slots it got.
  if (position + count > kDosFileLimit || count > kChunk) {
    Fail(kErrShortRead);
    return 0;
  }
  const auto pos = static_cast<std::uint32_t>(position);
  std::uint32_t done = 0;
  if (!Check(platform::DosReadAt(f.handle, pos, buffer, count, done), kHandleMap)) return 0;
  f.position = pos + done;
  f.hostAtPosition = false;
  return done;
}

void FileWriteAt(FileRec& f, std::uint64_t position, std::uint32_t count, const void* buffer) {
  if (position + count > kDosFileLimit) return Fail(kErrShortWrite);
  f.uncommitted = true;
  const auto* p = static_cast<const char*>(buffer);
  auto pos = static_cast<std::uint32_t>(position);
  do {
    std::uint32_t n = std::min(count, kChunk);
    std::uint32_t done = 0;
    if (!Check(platform::DosWriteAt(f.handle, pos, p, n, done), kHandleMap)) return;
    f.position = pos + done;
    f.hostAtPosition = false;
    if (done < n) return Fail(kErrShortWrite);
    pos += n;
    p += n;
    count -= n;
  } while (count > 0);
}

void FileWriteAtGathered(FileRec& f, std::uint64_t position, const platform::DosPiece* pieces,
                         int count) {
  std::uint32_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].bytes;
  // The pieces go out in one call, so their sum is held against both limits before anything is
  // written.
  if (position + total > kDosFileLimit || total > kGatheredBytes) return Fail(kErrShortWrite);
  const auto pos = static_cast<std::uint32_t>(position);
  f.uncommitted = true;
  std::uint32_t done = 0;
  if (!Check(platform::DosWriteAtGathered(f.handle, pos, pieces, count, done), kHandleMap)) return;
  f.position = pos + done;
  f.hostAtPosition = false;
  if (done < total) Fail(kErrShortWrite);
}

void FileFillAt(FileRec& f, std::uint64_t position, std::uint32_t count) {
  // Pieces of a chunk at a time: the bytes written are the same as with
  // smaller pieces, with fewer calls.
  static std::uint8_t fill[kChunk];
  static int filledWith = -1;
  // The start value -1 equals no byte, so the first call fills the buffer; later calls refill it
  // only when Settings.fillByte has changed.
  if (filledWith != Settings.fillByte) {
    std::memset(fill, Settings.fillByte, sizeof fill);
    filledWith = Settings.fillByte;
  }
  if (position + count > kDosFileLimit) return Fail(kErrShortWrite);
  do {
    std::uint32_t n = std::min<std::uint32_t>(count, sizeof fill);
    FileWriteAt(f, position, n, fill);
    // A failure recorded before the call also ends the fill here, after its first piece.
    if (!DbOk) return;
    position += n;
    count -= n;
  } while (count > 0);
}

void FileCommit(FileRec& f) {
  if (!f.uncommitted) return;
  // A failed commit leaves the flag set, so the next call tries again.
  if (Check(platform::DosCommitData(f.handle), kHandleMap)) f.uncommitted = false;
}

// The result says only whether f was closed and opened again, which puts its position back to 0;
// kCommitted is also returned on failures, so success is read from DbOk.
FlushWay FileFlush(FileRec& f, bool shared) {
  DosHandle copy = -1;
  int rc = platform::DosDuplicate(f.handle, copy);
  if (!CriticalErrorCheck(rc)) return FlushWay::kCommitted;
  if (rc == platform::kDosOk) {
    // Closing a second handle is what makes DOS commit; the host needs it
    // said outright.
    int commit = platform::DosCommit(copy);
    // The copy is closed even when the commit failed, so no handle is left over; uncommitted is
    // cleared only when both succeeded.
    if (Check(platform::DosClose(copy), kHandleMap) && Check(commit, {})) f.uncommitted = false;
    return FlushWay::kCommitted;
  }
  // Without a second handle the only way left is to close and reopen, and another station could
  // get at a shared file in between.
  if (shared) {
    Fail(kErrFlushShared);
    return FlushWay::kCommitted;
  }
  FileClose(f);
  if (DbOk) FileOpen(f, shared);
  return FlushWay::kReopened;
}

void FileCopy(std::string_view source, std::string_view destination, bool eraseSource) {
  FileRec src, dst;
  InitFileRec(src, source);
  InitFileRec(dst, destination);
  FileOpen(src, false);
  if (!DbOk) return;
  FileCreate(dst);
  if (!DbOk) {
    FileClose(src);
    return;
  }
  std::uint32_t free = platform::FreeMemory();
  // Whole units of 2048 bytes, at most 31 of them: 100000 bytes free give 63488, 10000 give 8192,
  // and fewer than 2048 give 0, which fails with 10420.
  std::uint32_t size = free > 63487 ? 63488 : (free / 2048) * 2048;
  if (size < 2048 || !platform::TakeMemory(size)) {
    FileClose(src);
    FileClose(dst);
    return Fail(kErrCopyNoMemory);
  }
  std::vector<char> buffer(size);
  for (;;) {
    std::uint32_t n = FileRead(src, buffer.data(), size);
    if (!DbOk || n == 0) break;
    FileWrite(dst, buffer.data(), n);
    if (!DbOk) break;
  }
  platform::GiveMemory(size);
  bool ok = DbOk;
  FileClose(src);
  FileClose(dst);
  // The source is erased only after the copy and both closes went through, so a failure on the way
  // keeps it.
  if (ok && DbOk && eraseSource) FileErase(src);
}

}  // namespace isam
