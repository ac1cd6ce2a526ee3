// The engine's public record and key operations: the plain forms
// (data_file.h, index_file.h) inside the lock layer's rule. Each resets the
// result first.
//
// A change needs the write lock of DbLockAll; without it the set is left
// alone and the call fails (put 10375, add 10376, delete 10377, add key
// 10378, delete key 10379). A read outside the write lock holds this
// station's read lock for the length of the call, after dropping what other
// stations changed. A lock met or a DOS failure (10140) becomes the
// operation's own number of class 2, so that the caller may try again: get
// 10363, used records 10380, find 10364, search 10365, next 10373, previous
// 10374, clear 10359, put 10368, add 10369, delete 10370, add key 10371,
// delete key 10372; a read lock that cannot be released gives 10341.
//
// A set opened without lock state (by the plain open) is used without
// locks. A set that is not open fails with 9904.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "isam/file_set.h"

namespace isam {

void DbAddRecord(FileSet* fs, std::int32_t& recNo, const void* buffer);
void DbPutRecord(FileSet* fs, std::int32_t recNo, const void* buffer);
void DbGetRecord(FileSet* fs, std::int32_t recNo, void* buffer);
void DbDeleteRecord(FileSet* fs, std::int32_t recNo);
std::int32_t DbUsedRecords(FileSet* fs);
// The same without any lock.
std::int32_t DbUsedRecordsRaw(FileSet* fs);
std::int32_t DbFileLength(FileSet* fs);

// Reads record recNo without any lock. When that meets a lock (10361), the
// record is read again without its first 4 bytes, which another station
// has locked: 10205 when the rest was read (the first 4 bytes of buffer are
// then left as they were), 10387 when that fails too.
void DbGetRecordRaw(FileSet* fs, std::int32_t recNo, void* buffer);

void DbAddKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key);
void DbDeleteKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key);
void DbFindKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string_view key);
void DbSearchKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key);
void DbNextKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key);
void DbPrevKey(FileSet* fs, int keyNo, std::int32_t& recNo, std::string& key);
void DbClearKey(FileSet* fs, int keyNo);
void DbAllowReposition(FileSet* fs, int keyNo);

}  // namespace isam
