// Creating, opening and closing a file set without lock state: the forms
// the lock layer's public create, open and close build on, and that the
// rebuild uses directly. A file set named N has the data file N.DAT, the
// index file N.IX (none without keys) and the control file N.DIA, with N
// split as by SplitSetName (DATA;INDEX puts N.IX under INDEX).
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/file_set.h"

namespace isam {

// Creates N.DAT (a header slot with dirty byte 1) and N.IX (row 0 of fill
// bytes) and leaves the set open and changed; the real headers reach the
// disk when it is closed. A stale N.DIA is erased, and N.IX too without
// keys. Errors: record length below 21 10020, key count outside 0..100
// 10050, a key length outside 1..50 10055, no memory 10090 / 10040, and the
// file errors; on failure nothing stays open and the files this call
// created are erased.
void CreateFileSetRaw(FileSet*& fs, std::string_view name, std::int32_t recordLength, int keyCount,
                      const KeyTable& keys);

// Opens the data file dataName.DAT (deny-none when shared) and, with keys,
// indexName.IX. recordLength, when not 0, is the length of the caller's
// record, which the set's must equal. Errors: fs already open 10011; no
// memory 10100 / 10030; data file missing 9903; more than 100 keys 10060;
// index file missing or unreadable 10010 (too many open files stays 9901);
// a stored page size of no key length 1..50 10120; 10010 for a dirty byte
// of 1, a header whose values no file of the set can have, a file shorter
// than its header says, and a backup dataName.SAV beside the data file (a
// rebuild that did not end; also when the data file is missing); a record
// length other than the caller's 10065. On failure nothing stays open and
// fs is unchanged.
void OpenFileSetRaw(FileSet*& fs, std::string_view dataName, std::string_view indexName,
                    bool shared, std::int32_t recordLength = 0);

// True when the backup dataName.SAV of a rebuild exists: the rebuild did
// not end, and the set's records may be there alone. Only drive not ready
// (10110) fails it.
bool RebuildUnfinished(std::string_view dataName);

// Writes the set's pages and headers back (or, for a set shared on an
// active network, drops them), closes its files, writes the dirty byte 0
// when every step succeeded and frees the set; fs := nullptr. Not open
// 10080; drive not ready before anything was done 10110 (the set stays
// open); a failed step 10160, the close still completing and the dirty byte
// left at 1. So is a set in which a change stopped half way (its failure, or
// an end of the program while it ran, as the exit procedures close it).
void CloseFileSetRaw(FileSet*& fs);

// Erases N.DAT, N.IX and N.DIA, ignoring every failure.
void EraseFileSetFiles(std::string_view name);

}  // namespace isam
