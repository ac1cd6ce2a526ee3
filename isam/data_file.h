// Records of a file set's data file NAME.DAT: fixed-length slots, slot 0 the
// header (file_header.h), freed slots reused last-in first-out. Records are
// opaque to the engine.
//
// These are the plain forms: each resets the result, runs without any lock
// and reports through DbOk/DbError. The public Db* operations (locked_operations.h)
// are these forms inside the lock layer's rule; the rebuild calls them
// directly. A nullptr file set fails with 9904.
#pragma once

#include <cstdint>

#include "isam/file_set.h"

namespace isam::plain {

// Writes a new record (a freed slot first) and returns its number.
void AddRecord(FileSet* fs, std::int32_t& recNo, const void* buffer);
// Rewrites record n (0 -> 10130); past the end the file grows.
void PutRecord(FileSet* fs, std::int32_t recNo, const void* buffer);
// Reads record n; no range check (0 reads the header slot; past the end
// 10070).
void GetRecord(FileSet* fs, std::int32_t recNo, void* buffer);
// Frees slot n (0 -> 10135, past the highest slot 10070); its bytes stay on
// disk but for the free-chain link in the first 4.
void DeleteRecord(FileSet* fs, std::int32_t recNo);
// Highest slot minus free slots.
std::int32_t UsedRecords(FileSet* fs);
// Highest slot + 1.
std::int32_t FileLength(FileSet* fs);

}  // namespace isam::plain
