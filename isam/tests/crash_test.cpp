// A writer killed at random moments (before a file operation chosen at
// random), over and over: after each kill the set either opens with every
// change whose release had returned, or is refused as unfinished and then
// rebuilt with every live record and both indexes complete. Nothing
// committed is ever lost.
#include <gtest/gtest.h>
#include <time.h>

#include <random>
#include <set>

#include "crash_writer.h"

namespace isam::testing {
namespace {

class CrashTest : public LockTest {};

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
    ChildProcess writer(
        [&](ChildProcess& self) { return CrashWriter(self, Name("CRASH"), nextId, seed, killAt); });
    ASSERT_TRUE(writer.Await()) << "writer did not start: " << writer.Wait();

    // Committed transactions move the model; one begun and not committed
    // may or may not have reached the set.
    const KilledWriter killed = ReadWriterLog(writer.ReportFd(), model, nextId);
    const int status = writer.Wait();
    ASSERT_EQ(status, 128 + SIGKILL) << "the writer stopped by itself";
    committed += killed.committed;
    const std::vector<LogEntry>& pending = killed.pending;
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
