// The indexes of a file set, all kept in one index file NAME.IX. Each is a
// B-tree of order 31 over (key, record number) entries, keys of at most
// keyLength characters (1..50), with or without equal keys (equal keys are
// then ordered by record number), and a cursor for reading forwards and
// backwards.
//
// The file is a sequence of rows of rowSize bytes, rowSize being the sum of
// the page sizes of all indexes; index i occupies the part of each row that
// starts at its rowOffset. Row 0 holds the 26-byte index headers
// (file_header.h), row n >= 1 page n of every index (index_page.h). The
// file grows by whole rows of fill bytes.
//
// These are the plain forms: each resets the result and runs without any
// lock; the public Db* operations (locked_operations.h) are these inside the lock
// layer's rule. A key number outside 1..keyCount fails first (add 10178,
// delete 10179, find 10174, search 10175, next 10172, previous 10173, clear
// 10171, allow repositioning 10390); a nullptr file set fails with 9904.
// Keys given are cut to 50 characters. A change to an index leaves its
// cursor invalid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "isam/file_set.h"

namespace isam::plain {

// Adds (key, recNo): 10125 when the key is longer than the key length,
// 10230 when the entry exists (the key, without duplicates; key and record
// number, with them).
void AddKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key);
// Removes (key, recNo); without duplicates the entry with that key,
// whatever its record number. 10220 when there is none.
void DeleteKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key);
// The record number of the entry with this key (with duplicates the
// smallest one); 10200 when there is none. The cursor stands on it.
void FindKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string_view key);
// The first entry at or after key, into recNo and key; 10210 when none.
void SearchKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key);
// The entry after the cursor, 10250 after the last one (the next call then
// starts again at the first, and PrevKey gives the last). With the cursor
// invalid: 10255 unless repositioning is allowed, in which case the cursor
// is first set again from (key, recNo) as the caller holds them.
void NextKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key);
// The entry before the cursor, 10260 before the first one; 10265 for an
// invalid cursor without repositioning. Repositioning onto an entry that is
// gone gives its predecessor at once.
void PrevKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key);
// Puts the cursor before the first (and after the last) entry.
void ClearKey(FileSet* fs, int keyNo);
// Lets NextKey and PrevKey set an invalid cursor again from their
// arguments.
void AllowReposition(FileSet* fs, int keyNo);

}  // namespace isam::plain
