// The crash loop's writer and its log: a station changing work records in
// write locks until it is killed before a file operation chosen at random,
// telling the test each transaction before it takes the lock and its commit
// once the release has returned.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/dos_file.h"
#include "workload.h"

namespace isam::testing {

struct LogEntry {
  enum Kind : std::uint8_t { kBegin, kPut, kDelete, kCommit } kind;
  std::uint32_t id;
  std::uint32_t version;
};

// Applies a transaction's changes to a model.
inline void Apply(Content& model, const std::vector<LogEntry>& changes) {
  for (const LogEntry& e : changes) {
    if (e.kind == LogEntry::kPut) model[e.id] = e.version;
    if (e.kind == LogEntry::kDelete) model.erase(e.id);
  }
}

// The writer on the set named base: its exit code unless it is killed,
// just before its killAt-th file operation after it has opened the set.
inline int CrashWriter(ChildProcess& self, const std::string& base, std::uint32_t firstId,
                       unsigned seed, std::uint64_t killAt) {
  std::mt19937 rng(seed);
  // Few buffers, so that pages reach the disk inside the write lock too.
  DbDonePagePool();
  const int buffers = 8 + int(rng() % 8);
  if (DbInitPagePool(platform::FreeMemory() - buffers * kPageBufferBytes) < 8) return 1;
  FileSet* fs = nullptr;
  DbOpenFileSet(fs, base);
  if (!DbOk) return 2;
  std::map<std::uint32_t, std::int32_t> where;
  Content content = ReadContent(fs, &where);
  std::vector<std::uint32_t> ids;
  for (auto [id, v] : content) ids.push_back(id);
  std::uint32_t nextId = firstId;
  self.Signal();
  platform::KillAtFileOperation(killAt);

  auto log = [&](LogEntry e) { return ::write(self.ReportFd(), &e, sizeof e) == sizeof e; };
  for (;;) {
    // Each record changes at most once in a transaction.
    std::vector<LogEntry> changes;
    std::set<std::uint32_t> touched;
    std::vector<std::uint32_t> added;
    const int count = 1 + int(rng() % 4);
    for (int i = 0; i < count; ++i) {
      const unsigned dice = rng() % 100;
      if (ids.empty() || dice < 45) {
        changes.push_back({LogEntry::kPut, nextId, 0});
        added.push_back(nextId++);
        continue;
      }
      const std::size_t at = rng() % ids.size();
      const std::uint32_t id = ids[at];
      if (!touched.insert(id).second) continue;
      if (dice < 75) {
        changes.push_back({LogEntry::kPut, id, content.at(id) + 1 + std::uint32_t(rng() % 5)});
      } else {
        changes.push_back({LogEntry::kDelete, id, 0});
        ids[at] = ids.back();
        ids.pop_back();
      }
    }
    ids.insert(ids.end(), added.begin(), added.end());
    if (!log({LogEntry::kBegin, std::uint32_t(changes.size()), 0})) return 3;
    for (const LogEntry& e : changes) log(e);

    DbLockAll();
    if (!DbOk) return 4;
    for (const LogEntry& e : changes) {
      auto known = content.find(e.id);
      if (e.kind == LogEntry::kPut && known == content.end()) {
        auto rec = WorkRecord(e.id, e.version);
        std::int32_t n = 0;
        DbAddRecord(fs, n, rec.data());
        DbAddKey(fs, 1, n, WorkKey(e.id, e.version, 1));
        DbAddKey(fs, 2, n, WorkKey(e.id, e.version, 2));
        where[e.id] = n;
        content[e.id] = e.version;
      } else if (e.kind == LogEntry::kPut) {
        const std::int32_t n = where[e.id];
        auto rec = WorkRecord(e.id, e.version);
        DbPutRecord(fs, n, rec.data());
        DbDeleteKey(fs, 2, n, WorkKey(e.id, known->second, 2));
        DbAddKey(fs, 2, n, WorkKey(e.id, e.version, 2));
        known->second = e.version;
      } else {
        const std::int32_t n = where[e.id];
        DbDeleteKey(fs, 1, n, WorkKey(e.id, known->second, 1));
        DbDeleteKey(fs, 2, n, WorkKey(e.id, known->second, 2));
        DbDeleteRecord(fs, n);
        content.erase(known);
        where.erase(e.id);
      }
      if (!DbOk) return 5;
    }
    DbUnlockAll();
    if (!DbOk) return 6;
    if (!log({LogEntry::kCommit, 0, 0})) return 7;

    // A program reads between its changes.
    if (!ids.empty()) {
      const std::uint32_t id = ids[rng() % ids.size()];
      std::int32_t n = 0;
      DbFindKey(fs, 1, n, WorkKey(id, 0, 1));
      if (!DbOk || n != where[id]) return 8;
    }
    if (rng() % 2) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
  }
}

// What a killed writer's log says: the model moved by every committed
// transaction, and the one begun whose changes may or may not have gone in
// (empty when it was killed before the lock).
struct KilledWriter {
  std::vector<LogEntry> pending;
  int committed = 0;
};

// Reads the log on fd until the writer is gone; nextId passes every id it used.
inline KilledWriter ReadWriterLog(int fd, Content& model, std::uint32_t& nextId) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[4096];
  for (ssize_t got; (got = ::read(fd, buf, sizeof buf)) != 0;) {
    if (got < 0 && errno != EINTR) break;
    if (got > 0) bytes.insert(bytes.end(), buf, buf + got);
  }
  KilledWriter out;
  std::size_t expect = 0;
  bool open = false;
  for (std::size_t at = 0; at + sizeof(LogEntry) <= bytes.size(); at += sizeof(LogEntry)) {
    LogEntry e;
    std::memcpy(&e, bytes.data() + at, sizeof e);
    if (e.kind == LogEntry::kBegin) {
      out.pending.clear();
      expect = e.id;
      open = true;
    } else if (e.kind == LogEntry::kCommit) {
      Apply(model, out.pending);
      out.pending.clear();
      open = false;
      ++out.committed;
    } else {
      out.pending.push_back(e);
      nextId = std::max(nextId, e.id + 1);
    }
  }
  if (!open || out.pending.size() != expect) out.pending.clear();
  return out;
}

}  // namespace isam::testing
