// The engine's file operations on DOS handles. Each one turns a DOS failure
// into an engine error number in DbOk/DbError (error_model.h) and never
// retries; a failed operation leaves the file open and its position
// undefined. None of them resets the result: they are steps of the engine's
// operations, whose callers look at DbOk after each.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_file.h"

namespace isam {

// One physical file of a file set.
struct FileRec {
  platform::DosHandle handle = -1;  // -1 while not open
  char name[65] = {};               // at most 64 characters, NUL-terminated
  // Where the DOS file position stands after the last operation, and
  // whether the host position is there too (positioned transfers leave the
  // host position alone; the next plain transfer seeks first).
  std::uint32_t position = 0;
  bool hostAtPosition = true;
  // Positioned reads copy from a mapping of the file (platform/mapped_reads.h)
  // once it is opened or created, unless the file lives on a network file
  // system: every file opened here then takes the network-safe path
  // (platform/network_files.h) instead.
  bool mapReads = false;
  // Something was written since the file's data was last committed.
  bool uncommitted = false;
};

// Stores the first 64 characters of name; handle := -1.
void InitFileRec(FileRec& f, std::string_view name);

// Creates or truncates f.name and opens it read/write.
// 3 -> 9900, 4 -> 9901, other -> 10140.
void FileCreate(FileRec& f);
// Opens read/write, deny-none when shared. 2 or 3 -> 9903, 4 -> 9901,
// 12 -> 9908, other -> 10140.
void FileOpen(FileRec& f, bool shared);
// Handle := -1 on success. 6 -> 9904, other -> 10140.
void FileClose(FileRec& f);
// 2 or 3 -> 9903, other -> 10140.
void FileErase(const FileRec& f);
// Renames the file to newName; f.name follows on success.
// 2 or 3 -> 9903, 17 -> 9900, other -> 10140.
void FileRename(FileRec& f, std::string_view newName);
// True when the file exists; only drive not ready (10110) fails it.
bool FileExists(const FileRec& f);

// 6 -> 9904, other -> 10140 for all of these.
void FileSeek(FileRec& f, std::uint32_t position);
// Positions at the end; returns the file length.
std::uint32_t FileSeekEnd(FileRec& f);
// Reads at the file position; returns the bytes read (0 at the end).
std::uint32_t FileRead(FileRec& f, void* buffer, std::uint32_t count);
// Fewer bytes than count -> 10070.
void FileReadExact(FileRec& f, void* buffer, std::uint32_t count);
// Fewer bytes written than count -> 10075. A count of 0 truncates there.
void FileWrite(FileRec& f, const void* buffer, std::uint32_t count);

// Transfers at a position, 65520 bytes per DOS call at most. A transfer of 0
// bytes is one call (for a write it truncates the file there). A range that
// reaches past 4 GiB lies beyond any DOS file: 10070 for a read, 10075 for a
// write, before anything is transferred.
void FileReadAt(FileRec& f, std::uint64_t position, std::uint32_t count, void* buffer);
void FileWriteAt(FileRec& f, std::uint64_t position, std::uint32_t count, const void* buffer);
// The pieces written one after another at a position in one host call;
// they hold kGatheredBytes at most. Runs larger than a DOS call's let the
// host take changed blocks into its file cache in larger pieces, which
// costs it less per byte than 64 KB at a time.
constexpr std::uint32_t kGatheredBytes = 1 << 20;
void FileWriteAtGathered(FileRec& f, std::uint64_t position, const platform::DosPiece* pieces,
                         int count);
// Reads at most count (up to 65520) bytes at a position in one call and
// returns the bytes read: fewer at the end of the file, without failing.
std::uint32_t FileReadAtMost(FileRec& f, std::uint64_t position, std::uint32_t count, void* buffer);
// Writes count bytes of the fill byte setting at position.
void FileFillAt(FileRec& f, std::uint64_t position, std::uint32_t count);

// Commits what was written to the file since its last commit to the disk
// (its data and size), so that a power cut cannot lose it; nothing when
// nothing was written. 6 -> 9904, other -> 10140.
void FileCommit(FileRec& f);

// How FileFlush got the buffers committed.
enum class FlushWay { kCommitted, kReopened };
// Commits the file's buffers and directory entry. When DOS refuses a second
// handle, a shared file fails with 10150 and any other file is closed and
// opened again (its position is then 0).
FlushWay FileFlush(FileRec& f, bool shared);

// Copies the whole file source to destination (created or truncated), in
// blocks of up to 63488 bytes taken from free memory; with less than 2048
// bytes free both files are closed and the copy fails with 10420 (the
// destination stays, empty). With eraseSource the source is erased after a
// successful copy. On failure both files are closed and DbError holds the
// first error.
void FileCopy(std::string_view source, std::string_view destination, bool eraseSource);

// The critical-error check run after every DOS call of this layer, in its
// host form: a drive-not-ready code (21) or CritNotReady fails the call with
// 10110, CritTemporary with 10140. True when the call may go on to look at
// its own DOS code.
bool CriticalErrorCheck(int dosCode);

}  // namespace isam
