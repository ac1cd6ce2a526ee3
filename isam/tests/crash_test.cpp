// A writer killed at random moments (before a file operation chosen at
// random), over and over: after each kill the set either opens with every
// change whose release had returned, or is refused as unfinished and then
// rebuilt with every live record and both indexes complete. Nothing
// committed is ever lost.
#include <gtest/gtest.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "child_process.h"
#include "platform/dos_file.h"
#include "workload.h"

namespace isam::testing {
namespace {

// What the writer tells the test, in order: a transaction's changes before
// it takes the write lock, and its commit once the release has returned.
struct LogEntry {
  enum Kind : std::uint8_t { kBegin, kPut, kDelete, kCommit } kind;
  std::uint32_t id;
  std::uint32_t version;
};

class CrashTest : public LockTest {
 protected:
  // The writer: changes in write locks until it is killed, just before its
  // killAt-th file operation after it has opened the set.
  int Writer(ChildProcess& self, std::uint32_t firstId, unsigned seed, std::uint64_t killAt) {
    std::mt19937 rng(seed);
    // Few buffers, so that pages reach the disk inside the write lock too.
    DbDonePagePool();
    const int buffers = 8 + int(rng() % 8);
    if (DbInitPagePool(platform::FreeMemory() - buffers * kPageBufferBytes) < 8) return 1;
    FileSet* fs = nullptr;
    DbOpenFileSet(fs, Name("CRASH"));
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
};

// Applies a transaction's changes to a model.
void Apply(Content& model, const std::vector<LogEntry>& changes) {
  for (const LogEntry& e : changes) {
    if (e.kind == LogEntry::kPut) model[e.id] = e.version;
    if (e.kind == LogEntry::kDelete) model.erase(e.id);
  }
}

TEST_F(CrashTest, KilledWritersLoseNothingCommitted) {
  FileSet* fs = CreateSet("CRASH", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  DbCloseFileSet(fs);

  std::mt19937 rng(20261222);
  Content model;
  std::uint32_t nextId = 1;
  int opened = 0, rebuilt = 0, committed = 0;
  constexpr int kRounds = 100;
  // Kills come before one of the writer's first so many file operations.
  constexpr std::uint64_t kMaxOperations = 400;
  for (int round = 0; round < kRounds; ++round) {
    const unsigned seed = rng();
    // The kill is placed by file operation, not by time, so that a busy
    // machine that gives the writer little time still kills it at work,
    // with as much done as on an idle one.
    const std::uint64_t killAt = 1 + rng() % kMaxOperations;
    ChildProcess writer([&](ChildProcess& self) { return Writer(self, nextId, seed, killAt); });
    ASSERT_TRUE(writer.Await()) << "writer did not start: " << writer.Wait();

    // The log, read until the writer is gone.
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[4096];
    for (ssize_t got; (got = ::read(writer.ReportFd(), buf, sizeof buf)) != 0;) {
      if (got < 0 && errno != EINTR) break;
      if (got > 0) bytes.insert(bytes.end(), buf, buf + got);
    }
    const int status = writer.Wait();
    ASSERT_EQ(status, 128 + SIGKILL) << "the writer stopped by itself";

    // Committed transactions move the model; one begun and not committed
    // may or may not have reached the set.
    std::vector<LogEntry> pending;
    std::size_t expect = 0;
    bool open = false;
    for (std::size_t at = 0; at + sizeof(LogEntry) <= bytes.size(); at += sizeof(LogEntry)) {
      LogEntry e;
      std::memcpy(&e, bytes.data() + at, sizeof e);
      if (e.kind == LogEntry::kBegin) {
        pending.clear();
        expect = e.id;
        open = true;
      } else if (e.kind == LogEntry::kCommit) {
        Apply(model, pending);
        pending.clear();
        open = false;
        ++committed;
      } else {
        pending.push_back(e);
        nextId = std::max(nextId, e.id + 1);
      }
    }
    if (!open || pending.size() != expect) pending.clear();  // killed before the lock
    Content withPending = model;
    Apply(withPending, pending);

    fs = OpenSet("CRASH");
    if (fs != nullptr) {
      ++opened;
      ASSERT_DB_OK();
      Content found = ReadContent(fs);
      ASSERT_TRUE(found == model || found == withPending) << "round " << round;
      ExpectIndexesComplete(fs);
      model = found;
    } else {
      ASSERT_EQ(DbError, kErrSetNotUsable) << "round " << round;
      ++rebuilt;
      RebuildWorkSet(Name("CRASH"));
      ASSERT_DB_OK() << "round " << round;
      fs = OpenSet("CRASH");
      ASSERT_DB_OK() << "round " << round;
      Content found = ReadContent(fs);
      std::set<std::uint32_t> touched;
      for (const LogEntry& e : pending) touched.insert(e.id);
      ExpectCommittedKept(found, model, withPending, touched);
      ExpectIndexesComplete(fs);
      model = found;
    }
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    if (HasFatalFailure() || HasFailure()) break;
  }
  // Both outcomes came up, and the writers got work done.
  EXPECT_GT(opened, 0);
  EXPECT_GT(rebuilt, 0);
  EXPECT_GT(committed, kRounds);
  RecordProperty("opened", opened);
  RecordProperty("rebuilt", rebuilt);
  RecordProperty("committed", committed);
}

// A writer killed after its changes went into blocks and pages and before
// its release wrote them back: with a pool that holds them all (nothing of
// the change on disk but the dirty byte) and with one so small that some
// blocks reach the disk inside the lock. The set is refused as unfinished,
// and the rebuild gives back everything committed before.
TEST_F(CrashTest, KillBeforeTheReleaseWritesBlocksBackLosesNothingCommitted) {
  for (int buffers : {8, 2000}) {
    SCOPED_TRACE(buffers);
    FileSet* fs = CreateSet("KEPT", kWorkRecordLength, {{12, 0}, {8, 1}});
    ASSERT_NE(fs, nullptr);
    AddWorkRecords(fs, 60, 1);
    ASSERT_DB_OK();
    std::map<std::uint32_t, std::int32_t> where;
    const Content committed = ReadContent(fs, &where);
    DbCloseFileSet(fs);
    ASSERT_DB_OK();

    // Rewrites of every third record, deletes of some others, new records.
    Content withPending = committed;
    for (std::uint32_t id = 1; id <= 60; id += 3) withPending[id] = 5;
    for (std::uint32_t id = 2; id <= 60; id += 9) withPending.erase(id);
    for (std::uint32_t id = 61; id <= 200; ++id) withPending[id] = 0;
    std::set<std::uint32_t> touched;
    for (std::uint32_t id = 1; id <= 200; ++id) {
      const auto was = committed.find(id);
      const auto is = withPending.find(id);
      const bool same = (was == committed.end()) == (is == withPending.end()) &&
                        (is == withPending.end() || was->second == is->second);
      if (!same) touched.insert(id);
    }

    ChildProcess writer([&](ChildProcess& self) {
      DbDonePagePool();
      if (DbInitPagePool(platform::FreeMemory() - buffers * kPageBufferBytes) < 8) return 1;
      FileSet* theirs = nullptr;
      DbOpenFileSet(theirs, Name("KEPT"));
      DbLockAll();
      for (std::uint32_t id : touched) {
        if (!DbOk) break;
        const std::int32_t n = id <= 60 ? where.at(id) : 0;
        if (id > 60) {
          auto rec = WorkRecord(id, 0);
          std::int32_t added = 0;
          DbAddRecord(theirs, added, rec.data());
          if (DbOk) DbAddKey(theirs, 1, added, WorkKey(id, 0, 1));
          if (DbOk) DbAddKey(theirs, 2, added, WorkKey(id, 0, 2));
        } else if (withPending.count(id)) {
          auto rec = WorkRecord(id, 5);
          DbPutRecord(theirs, n, rec.data());
          if (DbOk) DbDeleteKey(theirs, 2, n, WorkKey(id, committed.at(id), 2));
          if (DbOk) DbAddKey(theirs, 2, n, WorkKey(id, 5, 2));
        } else {
          DbDeleteKey(theirs, 1, n, WorkKey(id, committed.at(id), 1));
          if (DbOk) DbDeleteKey(theirs, 2, n, WorkKey(id, committed.at(id), 2));
          if (DbOk) DbDeleteRecord(theirs, n);
        }
      }
      if (!DbOk) return 2;
      self.Signal();
      for (;;) ::pause();
    });
    ASSERT_TRUE(writer.Await()) << "writer exit " << writer.Wait();
    writer.Kill();
    ASSERT_EQ(writer.Wait(), 128 + SIGKILL);

    fs = OpenSet("KEPT");
    ASSERT_EQ(fs, nullptr);
    ASSERT_EQ(DbError, kErrSetNotUsable);
    RebuildWorkSet(Name("KEPT"));
    ASSERT_DB_OK();
    fs = OpenSet("KEPT");
    ASSERT_NE(fs, nullptr);
    ExpectCommittedKept(ReadContent(fs), committed, withPending, touched);
    ExpectIndexesComplete(fs);
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    EraseFileSetFiles(Name("KEPT"));
  }
}

}  // namespace
}  // namespace isam::testing
