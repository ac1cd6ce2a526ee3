// The life of a file set as the programs see it: engine start-up, create,
// open, close, flush and close-all. Open and close go through the lock
// layer, which keeps the control file N.DIA open with the set and claims
// the set for this station while it is open; the plain forms without lock
// state (file_set_raw.h) serve the rebuild.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/file_set.h"

namespace isam {

// Runs once at program start: no set open, station -1, the single-user
// lock provider, no network active; the network-kind setting 2 (shared),
// unless the environment variable QBX_NETKIND names another kind (0 single
// user; a value that is no number leaves 2). Chains DbCloseAll into the
// program's exit procedures.
void DbStartup();

// Creates the set name ("DATA" or "DATA;INDEX") with record length
// (at least 21) and keyCount indexes described by keys, writes its headers
// by closing it, and opens it through the lock layer into fs. 10011 when fs
// already holds an open set (nothing is created); the create errors of the
// plain form; 10320, with the files erased, when the new set cannot be
// closed; then the open errors.
void DbCreateFileSet(FileSet*& fs, std::string_view name, std::int32_t recordLength, int keyCount,
                     const KeyTable& keys);

// Opens the set name into fs through the lock layer: creates a missing
// control file, claims the set for this station and checks the control
// file's end marker (a stale control file is repaired). recordLength, when
// not 0, is the length of the caller's record: a set of another record
// length is refused (10065), so that no read or write passes the caller's
// record. 10355 when the control file is busy (another station's claim, or
// its open lock) or cannot be opened, 9903 when the data file is missing,
// 10010 when the set was not closed properly, its index file is unusable,
// its headers are damaged or a rebuild of it did not end (its backup N.SAV
// is there, with or without N.DAT), 10356/10342/10357 as the lock layer
// reports them, and the other open errors of the plain form. On failure fs
// is unchanged and a control file this call made is erased again.
void DbOpenFileSet(FileSet*& fs, std::string_view name, std::int32_t recordLength = 0);

// Closes a set: 10080 when it is not open, 10321 while it is write-locked
// (nothing is closed then), 10110 when the drive is not ready (the set
// stays open), 10160 when a close step failed (the set is closed all the
// same). fs := nullptr once closed.
void DbCloseFileSet(FileSet*& fs);

// Brings every changed set that is not shared on a running network to a
// consistent state on disk (pages, index headers, data header with dirty
// byte 0, committed), so that the next change writes the dirty byte 1
// again. The first failure ends the walk; a set in which a change stopped
// half way is not consistent and fails it with 10010.
void DbFlushAll();

// Closes every open set (the exit procedure); the first error is reported.
// A set still write-locked stays open with its dirty byte as it is.
void DbCloseAll();

}  // namespace isam
