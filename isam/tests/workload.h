// The records that the crash and station tests write, and the checks of a
// set's content against what the writers say they committed.
//
// A record is known by its id; its version changes with every rewrite.
// Key 1 (no duplicates) comes from the id, key 2 (duplicates) from the
// version, so rewrites move key 2 entries between pages shared by many
// records.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "isam/database.h"
#include "isam/index_check.h"
#include "lock_fixture.h"

namespace isam::testing {

constexpr std::int32_t kWorkRecordLength = 64;
inline const KeyTable kWorkKeys = MakeKeys({{12, 0}, {8, 1}});

// Bytes 0-3 live mark, 4-7 id, 8-11 version, 12-63 a pattern of both.
inline std::vector<std::uint8_t> WorkRecord(std::uint32_t id, std::uint32_t version) {
  std::vector<std::uint8_t> r(kWorkRecordLength, 0);
  std::memcpy(r.data() + 4, &id, 4);
  std::memcpy(r.data() + 8, &version, 4);
  for (int i = 12; i < kWorkRecordLength; ++i) r[i] = std::uint8_t(id * 31 + version * 7 + i);
  return r;
}

inline std::uint32_t IdOf(const void* r) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(r) + 4, 4);
  return v;
}
inline std::uint32_t VersionOf(const void* r) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(r) + 8, 4);
  return v;
}

inline std::string WorkKey(std::uint32_t id, std::uint32_t version, int keyNo) {
  char buf[16];
  if (keyNo == 1) {
    (void)std::snprintf(buf, sizeof buf, "ID%08u", id);
  } else {
    (void)std::snprintf(buf, sizeof buf, "V%03u", version % 97);
  }
  return buf;
}

inline std::string WorkKeyOf(const void* record, int keyNo) {
  return WorkKey(IdOf(record), VersionOf(record), keyNo);
}

// Adds the records of ids 1..count, each of version id % versions, with
// both keys, in one write lock.
inline void AddWorkRecords(FileSet* fs, std::uint32_t count, std::uint32_t versions) {
  DbLockAll();
  for (std::uint32_t id = 1; id <= count && DbOk; ++id) {
    const auto rec = WorkRecord(id, id % versions);
    std::int32_t n = 0;
    DbAddRecord(fs, n, rec.data());
    if (DbOk) DbAddKey(fs, 1, n, WorkKey(id, id % versions, 1));
    if (DbOk) DbAddKey(fs, 2, n, WorkKey(id, id % versions, 2));
  }
  const bool added = DbOk;
  const int error = DbError;
  DbUnlockAll();
  if (!added) SetError(error);
}

// id -> version of every live record.
using Content = std::map<std::uint32_t, std::uint32_t>;

// The live records of an open set, read slot by slot; a record whose bytes
// do not match its id and version fails the test.
inline Content ReadContent(FileSet* fs, std::map<std::uint32_t, std::int32_t>* where = nullptr) {
  Content content;
  const std::int32_t length = DbFileLength(fs);
  std::vector<std::uint8_t> r(kWorkRecordLength);
  for (std::int32_t n = 1; n < length; ++n) {
    DbGetRecord(fs, n, r.data());
    EXPECT_DB_OK();
    if (std::memcmp(r.data(), "\0\0\0\0", 4) != 0) continue;
    const std::uint32_t id = IdOf(r.data());
    EXPECT_EQ(r, WorkRecord(id, VersionOf(r.data()))) << "record " << n << " is torn";
    EXPECT_EQ(content.count(id), 0u) << "id " << id << " twice";
    content[id] = VersionOf(r.data());
    if (where) (*where)[id] = n;
  }
  return content;
}

// The first thing wrong with an open set of work records, "" when it is
// sound: both trees and the data file's free chain as the checker sees
// them, every live record whole and there once, and each index holding
// exactly the keys of the live records.
inline std::string WhatIsUnsound(FileSet* fs) {
  for (int k = 1; k <= 2; ++k) {
    auto report = CheckIndex(fs, k);
    if (!report.empty()) return "key " + std::to_string(k) + ": " + report.front();
  }
  auto data = CheckDataFile(fs);
  if (!data.empty()) return data.front();
  std::set<std::pair<std::string, std::int32_t>> wanted[3];
  std::set<std::uint32_t> ids;
  const std::int32_t length = DbFileLength(fs);
  std::vector<std::uint8_t> r(kWorkRecordLength);
  for (std::int32_t n = 1; n < length; ++n) {
    DbGetRecord(fs, n, r.data());
    if (!DbOk) return "record " + std::to_string(n) + ": error " + std::to_string(DbError);
    if (std::memcmp(r.data(), "\0\0\0\0", 4) != 0) continue;
    const std::uint32_t id = IdOf(r.data());
    if (r != WorkRecord(id, VersionOf(r.data()))) return "record " + std::to_string(n) + " is torn";
    if (!ids.insert(id).second) return "id " + std::to_string(id) + " twice";
    for (int k = 1; k <= 2; ++k) wanted[k].insert({WorkKeyOf(r.data(), k), n});
  }
  for (int k = 1; k <= 2; ++k) {
    std::set<std::pair<std::string, std::int32_t>> found;
    std::int32_t n = 0;
    std::string key;
    DbClearKey(fs, k);
    for (DbNextKey(fs, k, n, key); DbOk; DbNextKey(fs, k, n, key)) found.insert({key, n});
    if (DbError != kErrNoNextKey)
      return "key " + std::to_string(k) + ": error " + std::to_string(DbError);
    if (found != wanted[k]) return "key " + std::to_string(k) + " does not hold the records' keys";
  }
  return "";
}

inline void ExpectIndexesComplete(FileSet* fs) {
  EXPECT_EQ(WhatIsUnsound(fs), "");
}

// The content after a change that may or may not have gone in: every
// record as committed, except those the change touched, which are each as
// they were or as they were to become.
inline void ExpectCommittedKept(const Content& found, const Content& committed,
                                const Content& withPending,
                                const std::set<std::uint32_t>& touched) {
  for (auto [id, version] : found) {
    const bool wasThere = committed.count(id) && committed.at(id) == version;
    const bool wasToBe = withPending.count(id) && withPending.at(id) == version;
    EXPECT_TRUE(wasThere || wasToBe) << "id " << id << " version " << version;
  }
  for (auto [id, version] : committed) {
    if (touched.count(id)) continue;
    EXPECT_EQ(found.count(id) ? found.at(id) : ~0u, version) << "id " << id;
  }
}

inline void RebuildWorkSet(const std::string& name) {
  RebuildFileSet(name, kWorkRecordLength, 2, kWorkKeys,
                 [](const void* r, int k) { return WorkKeyOf(r, k); });
}

}  // namespace isam::testing
