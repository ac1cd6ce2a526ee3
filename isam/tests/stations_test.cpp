// Several stations of the shared kind on one file set, each changing its
// own records (keys shared in the same pages) inside write locks and reading
// in between. Every transaction keeps the number of records even, so a
// reader that saw an odd count would have seen half a change. At the end
// the set is sound and holds exactly what the stations committed; a
// single-user program meanwhile is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "child_process.h"
#include "isam/control_file.h"
#include "isam/lock_state.h"
#include "workload.h"

namespace isam::testing {
namespace {

constexpr int kStations = 8;
constexpr int kChangesPerStation = 3000;

// Why a station gave up, as its exit code.
enum StationFailure {
  kStartFailed = 1,
  kOpenFailed,
  kLockFailed,
  kChangeFailed,
  kOddCount,
  kOwnRecordWrong,
  kReadFailed,
  kScanOutOfOrder,
  kCloseFailed,
};

class StationsTest : public LockTest {
 protected:
  // Retries a call that another station's lock may turn away (class 2).
  template <typename Call>
  static bool Retried(Call call, int& retries) {
    for (;;) {
      call();
      if (DbOk || DbErrorClass() != 2) return DbOk;
      ++retries;
      std::this_thread::yield();
    }
  }

  int Station(ChildProcess& self, int index) {
    std::mt19937 rng(1000 + index);
    if (!StartSharedInChild()) return kStartFailed;
    FileSet* fs = nullptr;
    int retries = 0, changes = 0;
    // Stations opening at the same moment meet at the open lock.
    if (!Retried([&] { DbOpenFileSet(fs, Name("SHARED")); }, retries)) return kOpenFailed;
    DbAllowReposition(fs, 1);
    self.Signal();
    self.Await();

    Content mine;
    std::map<std::uint32_t, std::int32_t> where;
    std::vector<std::uint32_t> ids;
    std::uint32_t nextId = std::uint32_t(index + 1) * 1000000;
    auto add = [&](std::uint32_t id) {
      auto rec = WorkRecord(id, 0);
      std::int32_t n = 0;
      DbAddRecord(fs, n, rec.data());
      if (DbOk) DbAddKey(fs, 1, n, WorkKey(id, 0, 1));
      if (DbOk) DbAddKey(fs, 2, n, WorkKey(id, 0, 2));
      where[id] = n;
    };
    auto erase = [&](std::uint32_t id, std::uint32_t version) {
      const std::int32_t n = where[id];
      DbDeleteKey(fs, 1, n, WorkKey(id, version, 1));
      if (DbOk) DbDeleteKey(fs, 2, n, WorkKey(id, version, 2));
      if (DbOk) DbDeleteRecord(fs, n);
    };
    auto rewrite = [&](std::uint32_t id, std::uint32_t from, std::uint32_t to) {
      const std::int32_t n = where[id];
      auto rec = WorkRecord(id, to);
      DbPutRecord(fs, n, rec.data());
      if (DbOk) DbDeleteKey(fs, 2, n, WorkKey(id, from, 2));
      if (DbOk) DbAddKey(fs, 2, n, WorkKey(id, to, 2));
    };

    while (changes < kChangesPerStation) {
      // One transaction: two records added, two taken away, one of each,
      // or a few rewritten. The number of records stays even.
      Content next = mine;
      std::vector<std::uint32_t> nextIds = ids;
      const unsigned dice = rng() % 100;
      std::vector<std::function<void()>> steps;
      auto pick = [&] {
        const std::size_t at = rng() % nextIds.size();
        const std::uint32_t id = nextIds[at];
        nextIds[at] = nextIds.back();
        nextIds.pop_back();
        return id;
      };
      if (nextIds.size() < 2 || dice < 35) {
        for (int i = 0; i < 2; ++i) {
          const std::uint32_t id = nextId++;
          steps.push_back([&, id] { add(id); });
          next[id] = 0;
        }
      } else if (dice < 60) {
        for (int i = 0; i < 2; ++i) {
          const std::uint32_t id = pick();
          steps.push_back([&, id, v = next[id]] { erase(id, v); });
          next.erase(id);
        }
      } else if (dice < 75) {
        const std::uint32_t gone = pick(), id = nextId++;
        steps.push_back([&, gone, v = next[gone]] { erase(gone, v); });
        steps.push_back([&, id] { add(id); });
        next.erase(gone);
        next[id] = 0;
      } else {
        const int count = 1 + int(rng() % 3);
        std::vector<std::uint32_t> chosen;
        for (int i = 0; i < count && !nextIds.empty(); ++i) chosen.push_back(pick());
        for (std::uint32_t id : chosen) {
          const std::uint32_t from = next[id], to = from + 1 + std::uint32_t(rng() % 7);
          steps.push_back([&, id, from, to] { rewrite(id, from, to); });
          next[id] = to;
        }
      }

      if (!Retried([] { DbLockAll(); }, retries)) return kLockFailed;
      for (auto& step : steps) {
        step();
        if (!DbOk) return kChangeFailed;
      }
      DbUnlockAll();
      if (!DbOk) return kChangeFailed;
      changes += int(steps.size());
      mine = std::move(next);
      ids.clear();
      for (auto [id, v] : mine) ids.push_back(id);
      for (auto it = where.begin(); it != where.end();) {
        it = mine.count(it->first) ? std::next(it) : where.erase(it);
      }

      // Reads between changes, under the momentary read lock.
      std::int32_t used = 0;
      if (!Retried([&] { used = DbUsedRecords(fs); }, retries)) return kReadFailed;
      if (used % 2 != 0) return kOddCount;
      if (!ids.empty()) {
        const std::uint32_t id = ids[rng() % ids.size()];
        std::int32_t n = 0;
        if (!Retried([&] { DbFindKey(fs, 1, n, WorkKey(id, 0, 1)); }, retries)) {
          return kReadFailed;
        }
        std::vector<std::uint8_t> rec(kWorkRecordLength);
        if (!Retried([&] { DbGetRecord(fs, n, rec.data()); }, retries)) return kReadFailed;
        if (n != where[id] || rec != WorkRecord(id, mine[id])) return kOwnRecordWrong;
      }
      // A short walk along key 1 while the others change it: with
      // repositioning the keys still come in order.
      std::string key, last;
      std::int32_t n = 0;
      if (!Retried([&] { DbClearKey(fs, 1); }, retries)) return kReadFailed;
      for (int step = 0; step < 5; ++step) {
        DbNextKey(fs, 1, n, key);
        if (!DbOk && DbErrorClass() == 2) {
          ++retries;
          continue;
        }
        if (!DbOk) break;  // the end of the index
        if (key <= last) return kScanOutOfOrder;
        last = key;
      }
    }

    DbCloseFileSet(fs);
    if (!DbOk) return kCloseFailed;
    DbNetStop();
    DbReleaseStation(Name("STATIONS.LOG"));
    // What this station committed, for the test to compare.
    self.Report(std::int32_t(mine.size()));
    for (auto [id, v] : mine) {
      self.Report(std::int32_t(id));
      self.Report(std::int32_t(v));
    }
    self.Report(retries);
    return 0;
  }
};

TEST_F(StationsTest, StationsSharingASetCommitExactlyWhatTheySay) {
  FileSet* fs = CreateSet("SHARED", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  DbCloseFileSet(fs);

  std::vector<std::unique_ptr<ChildProcess>> stations;
  for (int i = 0; i < kStations; ++i) {
    stations.push_back(
        std::make_unique<ChildProcess>([this, i](ChildProcess& self) { return Station(self, i); }));
  }
  ChildProcess singleUser([this](ChildProcess& self) {
    self.Await();
    FileSet* theirs = nullptr;
    DbOpenFileSet(theirs, Name("SHARED"));
    self.Report(DbError);
    return 0;
  });
  for (auto& s : stations) ASSERT_TRUE(s->Await()) << "station exit " << s->Wait();

  // Every station has the set open: a single-user program is turned away.
  singleUser.Signal();
  std::int32_t refusal = 0;
  ASSERT_TRUE(singleUser.Receive(refusal));
  EXPECT_EQ(refusal, kErrControlBusy);
  EXPECT_EQ(singleUser.Wait(), 0);

  for (auto& s : stations) s->Signal();
  Content committed;
  std::int32_t retries = 0;
  for (auto& s : stations) {
    std::int32_t count = 0;
    ASSERT_TRUE(s->Receive(count)) << "station exit " << s->Wait();
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t id = 0, version = 0;
      ASSERT_TRUE(s->Receive(id) && s->Receive(version));
      committed[std::uint32_t(id)] = std::uint32_t(version);
    }
    std::int32_t r = 0;
    s->Receive(r);
    retries += r;
    EXPECT_EQ(s->Wait(), 0);
  }
  RecordProperty("retries", retries);
  RecordProperty("records", int(committed.size()));

  fs = OpenSet("SHARED");
  ASSERT_DB_OK();
  EXPECT_EQ(ReadContent(fs), committed);
  EXPECT_EQ(DbUsedRecords(fs), std::int32_t(committed.size()));
  ExpectIndexesComplete(fs);
  // The last station out erased the station file.
  EXPECT_TRUE(ReadHost("STATIONS.LOG").empty());
}

// A station keeps the records it reads in blocks; another station's
// rewrite of a record, alone in its write lock (no key and no header
// changes), must still reach it on its next read, whichever way it reads.
TEST_F(StationsTest, ReaderSeesAnotherStationsRewriteNotItsKeptBlock) {
  // The writer starts before this process opens anything, as a station of
  // its own would, and opens the set once it exists.
  ChildProcess writer([&](ChildProcess& self) {
    if (!self.Await() || !StartSharedInChild()) return 1;
    FileSet* theirs = nullptr;
    DbOpenFileSet(theirs, Name("SEEN"));
    std::int32_t n = 0;
    if (DbOk) DbFindKey(theirs, 1, n, WorkKey(7, 0, 1));
    if (!DbOk) return 2;
    self.Signal();
    for (std::uint32_t version = 1;; ++version) {
      char what = 0;
      if (!self.Await(&what) || what == '.') break;
      DbLockAll();
      auto rec = WorkRecord(7, version);
      if (DbOk) DbPutRecord(theirs, n, rec.data());
      const bool put = DbOk;
      DbUnlockAll();
      if (!put || !DbOk) return 3;
      self.Signal();
    }
    DbCloseFileSet(theirs);
    return 0;
  });
  StartShared();
  FileSet* fs = CreateSet("SEEN", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  AddWorkRecords(fs, 20, 1);
  ASSERT_DB_OK();
  std::map<std::uint32_t, std::int32_t> where;
  ReadContent(fs, &where);
  const std::int32_t n = where.at(7);
  writer.Signal();
  ASSERT_TRUE(writer.Await()) << "writer exit " << writer.Wait();

  enum Way { kMomentary, kUnderWriteLock, kRaw };
  std::uint32_t version = 0;  // as AddWorkRecords wrote it
  for (Way way : {kMomentary, kUnderWriteLock, kRaw, kMomentary}) {
    std::vector<std::uint8_t> rec(kWorkRecordLength);
    DbGetRecord(fs, n, rec.data());  // the block is kept now
    ASSERT_DB_OK();
    ASSERT_EQ(rec, WorkRecord(7, version));
    writer.Signal();
    ASSERT_TRUE(writer.Await()) << "writer exit " << writer.Wait();
    ++version;
    if (way == kMomentary) DbGetRecord(fs, n, rec.data());
    if (way == kUnderWriteLock) {
      DbLockAll();
      ASSERT_DB_OK();
      DbGetRecord(fs, n, rec.data());
      DbUnlockAll();
    }
    if (way == kRaw) DbGetRecordRaw(fs, n, rec.data());
    ASSERT_DB_OK() << "way " << way;
    EXPECT_EQ(rec, WorkRecord(7, version)) << "way " << way;
  }
  DbCloseFileSet(fs);
  writer.Signal('.');
  EXPECT_EQ(writer.Wait(), 0);
}

// A record rewritten in place straight in the files, with nothing but the
// something-changed bit in this station's slot, as any station's rewrite
// leaves it (the data file's header did not change): the kept block goes.
TEST_F(StationsTest, OnlyTheSomethingChangedBitStillDropsKeptBlocks) {
  StartShared();
  FileSet* fs = CreateSet("OTHER", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  AddWorkRecords(fs, 20, 1);
  ASSERT_DB_OK();
  std::map<std::uint32_t, std::int32_t> where;
  ReadContent(fs, &where);  // every block is kept now
  const std::int32_t n = where.at(7);

  std::vector<std::uint8_t> data = ReadHost("OTHER.DAT");
  const auto rewritten = WorkRecord(7, 9);
  std::copy(rewritten.begin(), rewritten.end(), data.begin() + n * kWorkRecordLength);
  WriteHost("OTHER.DAT", data);
  std::vector<std::uint8_t> control = ReadHost("OTHER.DIA");
  ChangeBits any(2);
  any.Set(any.AnyBit());
  control.at(ControlSlotOffset(OwnStation(), ControlSlotSize(2))) = any.Data()[0];
  WriteHost("OTHER.DIA", control);

  std::vector<std::uint8_t> rec(kWorkRecordLength);
  DbGetRecord(fs, n, rec.data());
  ASSERT_DB_OK();
  EXPECT_EQ(rec, rewritten);
}

}  // namespace
}  // namespace isam::testing
