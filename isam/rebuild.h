// The rebuild of a file set that cannot be opened (10010): the data file is
// moved aside to its backup N.SAV, a new set is created, every old slot the
// converter accepts is copied into the new data file, and then every index
// is built afresh from the records with the caller's key builder. A record
// whose key another record already holds in an index without duplicates is
// removed from the set and written, with its key, to the duplicate report
// N.MSG (text lines, CR LF):
//
//   Key <key>
//   with the number <key number> duplicate!
//   Data record - Dump follows
//   <empty line>
//   <the record's bytes as they are>
//
// The report is created at the first duplicate of a rebuild and left for
// the user. The rebuild works on the plain forms, without lock state; it
// claims the set as a single-user program does, so it is refused (10355)
// while any station has the set open.
//
// A rebuild that stops before all records are copied leaves the data in
// N.SAV, and the next rebuild starts from there; an open meanwhile is
// refused as unfinished (10010), with or without N.DAT. Until the rebuild
// ends the new set's dirty byte stays 1, whatever ends it (a failure, a
// kill, or an end of the program inside the caller's converter or key
// builder), so a set left by a rebuild that did not end is refused at open
// (10010) and rebuilt again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "isam/file_set.h"

namespace isam {

// Builds the new record from an old slot; false drops the slot.
using RecordConverter = std::function<bool(const void* oldRecord, void* newRecord)>;
// The key of a record for index keyNo; at most 50 characters are used.
using KeyBuilder = std::function<std::string(const void* record, int keyNo)>;

// Rebuilds the set name ("DATA", "DATA;INDEX" or "DATA;INDEX;BACKUP"; the
// backup part defaults to the data part) with the new record length, key
// count and key table, reading old slots of oldRecordLength bytes. The
// progress procedure of the settings, when set, is called after each slot
// copied (key number 0) and after each live record indexed.
//
// Errors: a record length above 65535 10412, below 21 10020 (nothing
// changed); the data file cannot be moved to the backup and no separate
// backup part was given 10410 (nothing changed); no memory for the record
// buffers 10411; a key longer than its index's key length 10125; the
// report cannot be written: the DOS code of the failure (101 for a full
// disk); the create and file errors otherwise.
void DbRebuildFileSet(std::string_view name, std::int32_t newRecordLength, int keyCount,
                      const KeyTable& keys, std::int32_t oldRecordLength,
                      const KeyBuilder& keyBuilder, const RecordConverter& converter);

// Whether a live slot holds a record its program could have stored.
using RecordFilter = std::function<bool(const void* record)>;

// The rebuild as the address books start it: the record layout stays as it
// is, live records (first 4 bytes 0) are copied unchanged and free slots
// dropped, and so are slots a crash left behind: all zero bytes, or a
// record isRecord (when given) refuses, such as one torn by a power cut.
void RebuildFileSet(std::string_view name, std::int32_t recordLength, int keyCount,
                    const KeyTable& keys, const KeyBuilder& keyBuilder,
                    const RecordFilter& isRecord = nullptr);

}  // namespace isam
