// Power cuts at random moments of a writer's work: the host's cache is lost
// with it, so only what the engine committed to the disk, and any part of
// what it wrote since, is there afterwards. After each cut the set either
// opens sound with every change whose release had returned, or is refused
// as unfinished and then rebuilt with all of them; it never opens as sound
// while its indexes disagree with its records.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/testing/power_cut_recorder.h"
#include "workload.h"

namespace isam::testing {
namespace {

struct Change {
  enum Kind { kPut, kDelete } kind;
  std::uint32_t id;
  std::uint32_t version;
};

// One write lock's changes and the recorder's steps around them.
struct Transaction {
  std::vector<Change> changes;
  std::size_t begun = 0;     // steps before DbLockAll
  std::size_t released = 0;  // steps once DbUnlockAll returned
};

void Apply(Content& model, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    if (c.kind == Change::kPut) model[c.id] = c.version;
    if (c.kind == Change::kDelete) model.erase(c.id);
  }
}

class PowerCutTest : public LockTest {
 protected:
  // Runs count transactions of adds, rewrites and deletes on the open set,
  // each in its own write lock, as the crash test's writer does.
  std::vector<Transaction> Work(FileSet* fs, platform::testing::PowerCutRecorder& recorder,
                                int count, std::mt19937& rng) {
    std::map<std::uint32_t, std::int32_t> where;
    Content content = ReadContent(fs, &where);
    std::uint32_t nextId = content.empty() ? 1 : content.rbegin()->first + 1;
    std::vector<Transaction> done;
    for (int t = 0; t < count; ++t) {
      Transaction tx;
      std::set<std::uint32_t> touched;
      const int changes = 1 + int(rng() % 4);
      for (int i = 0; i < changes; ++i) {
        const unsigned dice = rng() % 100;
        if (content.empty() || dice < 40) {
          tx.changes.push_back({Change::kPut, nextId++, 0});
          continue;
        }
        auto at = content.lower_bound(std::uint32_t(rng() % (content.rbegin()->first + 1)));
        if (at == content.end()) at = content.begin();
        if (!touched.insert(at->first).second) continue;
        if (dice < 75) {
          tx.changes.push_back(
              {Change::kPut, at->first, at->second + 1 + std::uint32_t(rng() % 5)});
        } else {
          tx.changes.push_back({Change::kDelete, at->first, 0});
        }
      }
      tx.begun = recorder.Steps();
      DbLockAll();
      EXPECT_DB_OK();
      for (const Change& c : tx.changes) {
        auto known = content.find(c.id);
        if (c.kind == Change::kPut && known == content.end()) {
          auto rec = WorkRecord(c.id, c.version);
          std::int32_t n = 0;
          DbAddRecord(fs, n, rec.data());
          DbAddKey(fs, 1, n, WorkKey(c.id, c.version, 1));
          DbAddKey(fs, 2, n, WorkKey(c.id, c.version, 2));
          where[c.id] = n;
          content[c.id] = c.version;
        } else if (c.kind == Change::kPut) {
          const std::int32_t n = where.at(c.id);
          auto rec = WorkRecord(c.id, c.version);
          DbPutRecord(fs, n, rec.data());
          DbDeleteKey(fs, 2, n, WorkKey(c.id, known->second, 2));
          DbAddKey(fs, 2, n, WorkKey(c.id, c.version, 2));
          known->second = c.version;
        } else {
          const std::int32_t n = where.at(c.id);
          DbDeleteKey(fs, 1, n, WorkKey(c.id, known->second, 1));
          DbDeleteKey(fs, 2, n, WorkKey(c.id, known->second, 2));
          DbDeleteRecord(fs, n);
          content.erase(known);
          where.erase(c.id);
        }
        EXPECT_DB_OK();
      }
      DbUnlockAll();
      EXPECT_DB_OK();
      tx.released = recorder.Steps();
      done.push_back(std::move(tx));
    }
    return done;
  }
};

TEST_F(PowerCutTest, NoReleasedChangeIsLostAndNoDamagedSetOpensAsSound) {
  FileSet* fs = CreateSet("CUT", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  AddWorkRecords(fs, 200, 7);
  ASSERT_DB_OK();
  const Content start = ReadContent(fs);
  DbCloseFileSet(fs);
  ASSERT_DB_OK();

  // Few buffers, so that pages also reach the disk inside the write lock.
  UsePool(12);
  std::mt19937 rng(20260214);
  platform::testing::PowerCutRecorder recorder({dir_});
  fs = OpenSet("CUT");
  ASSERT_NE(fs, nullptr);
  const std::vector<Transaction> work = Work(fs, recorder, 60, rng);
  DbCloseFileSet(fs);
  ASSERT_DB_OK();
  recorder.Stop();
  ASSERT_GT(recorder.Steps(), 0u);

  int opened = 0, refused = 0, lost = 0;
  constexpr int kCuts = 300;
  for (int cut = 0; cut < kCuts; ++cut) {
    const std::size_t at = rng() % (recorder.Steps() + 1);
    Content model = start;
    std::vector<Change> pending;
    for (const Transaction& tx : work) {
      if (tx.released <= at) {
        Apply(model, tx.changes);
      } else if (tx.begun < at) {
        pending = tx.changes;
      }
    }
    Content withPending = model;
    Apply(withPending, pending);
    std::set<std::uint32_t> touched;
    for (const Change& c : pending) touched.insert(c.id);
    recorder.LeaveDiskOfCut(at, rng);
    SCOPED_TRACE("cut after step " + std::to_string(at) + " of " +
                 std::to_string(recorder.Steps()));

    fs = OpenSet("CUT");
    if (fs != nullptr) {
      ++opened;
      ASSERT_EQ(WhatIsUnsound(fs), "") << "a damaged set opened as sound";
      const Content found = ReadContent(fs);
      if (found != model && found != withPending) ++lost;
      ASSERT_TRUE(found == model || found == withPending) << "a released change is lost";
    } else {
      ASSERT_EQ(DbError, kErrSetNotUsable);
      ++refused;
      RebuildWorkSet(Name("CUT"));
      ASSERT_DB_OK();
      fs = OpenSet("CUT");
      ASSERT_NE(fs, nullptr) << DbError;
      const Content found = ReadContent(fs);
      ExpectCommittedKept(found, model, withPending, touched);
      ExpectIndexesComplete(fs);
    }
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    if (HasFailure()) break;
  }
  // Cuts fell both where the set was whole and inside changes.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
  RecordProperty("cuts", kCuts);
  RecordProperty("opened", opened);
  RecordProperty("refused_and_rebuilt", refused);
  RecordProperty("lost", lost);
  std::printf("power cuts: %d, opened sound %d, refused and rebuilt %d, changes lost %d\n", kCuts,
              opened, refused, lost);
}

}  // namespace
}  // namespace isam::testing
