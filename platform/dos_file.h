// DOS file services over the host file system. Names are DOS names: an
// optional drive letter, "\" or "/" between names, matched without regard
// to case (an exact match first); every drive stands for the host root "/"
// unless QBX_DRIVE_<letter> names another host directory for it. The current
// drive is C: and the current directory is the host working directory in DOS
// form. Every call returns a DOS error code, 0 on success; host errors are
// mapped to these codes (media and network-volume failures are "drive not
// ready", 21).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum DosErrorCode : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidFormat = 10,
  kDosInvalidAccess = 12,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosDriveNotReady = 21,
  kDosGeneralFailure = 31,
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
  kDosDiskFull = 39,
  kDosFileExists = 80,
};

using DosHandle = int;  // -1 when not open

// Open access byte: bits 0-2 access, bits 4-6 sharing (not enforced here).
constexpr std::uint8_t kDosReadOnly = 0x00;
constexpr std::uint8_t kDosWriteOnly = 0x01;
constexpr std::uint8_t kDosReadWrite = 0x02;
constexpr std::uint8_t kDosDenyNone = 0x40;

// File attributes.
constexpr std::uint8_t kDosAttrReadOnly = 0x01;
constexpr std::uint8_t kDosAttrHidden = 0x02;
constexpr std::uint8_t kDosAttrSystem = 0x04;
constexpr std::uint8_t kDosAttrVolume = 0x08;
constexpr std::uint8_t kDosAttrDirectory = 0x10;
constexpr std::uint8_t kDosAttrArchive = 0x20;

// Creates the file or truncates an existing one; opens it read/write. A name
// with * or ? is refused (3 for creating, 2 for the others).
int DosCreate(std::string_view name, std::uint8_t attribute, DosHandle& handle);
// Creates a new file; 80 if it exists already.
int DosCreateNew(std::string_view name, std::uint8_t attribute, DosHandle& handle);
int DosOpen(std::string_view name, std::uint8_t access, DosHandle& handle);
int DosClose(DosHandle handle);
// Reads up to count bytes at the file position; done = bytes read (0 at end).
int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& done);
// Writes count bytes at the file position; a count of 0 truncates the file
// there. done < count means the disk is full.
int DosWrite(DosHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& done);
// origin 0 from the start, 1 from the current position, 2 from the end.
// The same at an absolute position, leaving the file position where it was
// (one host call instead of a seek and a transfer).
int DosReadAt(DosHandle handle, std::uint32_t position, void* buffer, std::uint32_t count,
              std::uint32_t& done);
int DosWriteAt(DosHandle handle, std::uint32_t position, const void* buffer, std::uint32_t count,
               std::uint32_t& done);
// One piece of a gathered write.
struct DosPiece {
  const void* data;
  std::uint32_t bytes;
};
// Writes the pieces one after another at an absolute position, as one
// DosWriteAt of their bytes joined would, without joining them first.
// done < their total means the disk is full; pieces of no bytes at all
// write nothing.
int DosWriteAtGathered(DosHandle handle, std::uint32_t position, const DosPiece* pieces, int count,
                       std::uint32_t& done);
// A position outside 0 .. 4 GiB - 1 is refused with 1 and nothing moves.
int DosSeek(DosHandle handle, std::int64_t offset, int origin, std::uint32_t& position);
int DosDuplicate(DosHandle handle, DosHandle& copy);
// Commits the file's data and directory entry to the disk.
int DosCommit(DosHandle handle);
// Commits the file's data and what is needed to read it back (its size),
// not its times: the cheaper form for a file rewritten in place.
int DosCommitData(DosHandle handle);
int DosErase(std::string_view name);
// Never replaces an existing file (5); 17 between drives.
int DosRename(std::string_view from, std::string_view to);
// Puts file from in the place of file to in one step, so that a reader
// finds the old file or the new one whole, never a part: an existing to is
// replaced and its permissions pass to the new file; a read-only to is
// refused (5) as a create over it is. The change of the directory is
// committed to the disk. 17 between drives. A failure before the move
// leaves both files as they were; one of the directory's commit after it
// is reported too, with the new file in place but not known to be on the
// disk.
int DosReplace(std::string_view from, std::string_view to);
int DosGetAttributes(std::string_view name, std::uint8_t& attribute);
int DosSetAttributes(std::string_view name, std::uint8_t attribute);
int DosMakeDir(std::string_view name);
int DosRemoveDir(std::string_view name);
int DosChangeDir(std::string_view name);

// Byte-range lock on an open file (POSIX open-file-description locks, never
// waiting): 33 when another handle holds a conflicting lock. A length of 0
// locks nothing.
int DosLockRegion(DosHandle handle, std::uint32_t offset, std::uint32_t length);
int DosUnlockRegion(DosHandle handle, std::uint32_t offset, std::uint32_t length);

// Directory search. The pattern may hold * and ? in its last name (matched
// without regard to case; a pattern ending in ".*" also takes names without
// an extension); entries are found when their attributes fit the mask as on
// DOS (normal files always; hidden, system and directory entries only when
// asked for), in byte order of their names, "." and ".." left out. 18 when
// nothing (more) matches, 3 when the directory is missing.
struct DosFindData {
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;  // DOS packed time
  std::uint16_t date = 0;  // DOS packed date
  std::uint32_t size = 0;
  std::string name;  // as on disk, at most 12 characters when 8.3
  // Search state.
  std::string hostDir;
  std::string pattern;
  std::uint8_t mask = 0;
  std::size_t next = 0;
  std::vector<std::string> entries;  // names that fit the pattern, taken at find-first
};
int DosFindFirst(std::string_view pattern, std::uint8_t attributeMask, DosFindData& found);
int DosFindNext(DosFindData& found);

// Current drive letter (upper case) and the current directory of a drive in
// DOS form with its drive, for example "C:\SUITE" ("C:\" at the root).
char DosCurrentDrive();
std::string DosCurrentDirectory();
// A DOS name made absolute against the current drive and directory,
// upper-cased as DOS did (C:\SUITE\GEN30.DAT).
std::string DosFullName(std::string_view name);

// The host path a DOS name stands for (existing levels matched without
// regard to case, new ones spelt as given). 3 when a directory on the way is
// missing, 15 for a drive letter outside A-Z.
int DosHostPath(std::string_view name, std::string& hostPath);
// The DOS form of a host path (for paths from the host, such as $HOME).
std::string DosNameOf(std::string_view hostPath);

// The DOS code for a host errno (ENOENT as 2, file not found).
int DosErrorOf(int hostErrno);

// Test hook, off until armed: the n-th file operation from now on (create,
// open, close, read, write, truncate, seek, duplicate, commit, erase,
// rename, lock, unlock) fails once with dosCode and does nothing else (a
// close still releases the handle, as the host's does); n = 0 disarms it.
// Returns the operations counted since the last arming, so that a test can
// tell whether the failure was reached.
std::uint64_t FailFileOperation(std::uint64_t n, int dosCode = kDosGeneralFailure);

// Test hook, as FailFileOperation: the process is killed (SIGKILL) just
// before the n-th file operation from now on, as a power switch or kill -9
// would end it, the host keeping what was written before.
std::uint64_t KillAtFileOperation(std::uint64_t n);

// Test hook, off until a test sets one: told of every change these calls
// make to the host's files, once the host has made it, with host paths.
// With none set the calls pay one test of a pointer.
class DosFileWatch {
 public:
  virtual ~DosFileWatch() = default;
  // handle now stands for the file at hostPath; truncated when a create cut
  // an existing file to nothing (or made a new one).
  virtual void Opened(DosHandle handle, const std::string& hostPath, bool truncated) = 0;
  virtual void Wrote(DosHandle handle, std::uint64_t position, const void* data,
                     std::uint32_t bytes) = 0;
  virtual void Cut(DosHandle handle, std::uint64_t size) = 0;
  // The file's data reached the disk (DosCommit, DosCommitData).
  virtual void Committed(DosHandle handle) = 0;
  virtual void Closed(DosHandle handle) = 0;
  virtual void Erased(const std::string& hostPath) = 0;
  virtual void Renamed(const std::string& fromHost, const std::string& toHost) = 0;
  // The entries of the directory reached the disk.
  virtual void DirectoryCommitted(const std::string& hostDir) = 0;
};
// Sets the watch (nullptr: none); returns the one set before.
DosFileWatch* WatchFileChanges(DosFileWatch* watch);
namespace detail {
extern DosFileWatch* fileWatch;
}

// "Free memory": what a program may spend, 16 MiB unless QBX_MEMORY_KB says
// otherwise; blocks the programs allocate through TakeMemory count against it.
std::uint32_t FreeMemory();
bool TakeMemory(std::uint32_t bytes);
void GiveMemory(std::uint32_t bytes);

// A zeroed block for data a program keeps and walks for a long time (the
// engine's page buffers), nullptr when the host has no memory for it. It
// does not count against FreeMemory; the caller takes that separately. The
// host backs it with large pages where it offers them, so that walking
// megabytes of it does not miss the address translation cache at every
// 4 KiB.
void* AllocateLargeBlock(std::size_t bytes);
// Gives back a block of AllocateLargeBlock with the size it was asked for.
void FreeLargeBlock(void* block, std::size_t bytes);

}  // namespace platform
