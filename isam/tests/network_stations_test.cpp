// Stations on separate machines sharing a set over a network file system,
// each machine with its own client cache (the NFS-client double in every
// station process). Each station adds and rewrites records of its own
// inside write locks and reads them back in between. Without the
// network-safe path the caches lose updates; with it, by either way of
// reading past the cache, the set holds exactly what the stations
// committed and is sound.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "child_process.h"
#include "platform/testing/nfs_cache_double.h"
#include "workload.h"

namespace isam::testing {
namespace {

// The order is relied on: SetupName uses the value as an index into its array of names.
enum class Path { kOff, kDirect, kRevalidating };

struct Stations {
  int stations;
  Path path;
};

// Far below the 1000000 ids that separate two stations, so no station's ids can run into the next
// one's.
constexpr int kChangesPerStation = 150;

// Starts at 1 because Changes returns 0 for success. The code travels to the parent as a reported
// value; the process itself exits with 0 either way.
enum StationFailure { kStartFailed = 1, kOpenFailed, kLockFailed, kChangeFailed, kCloseFailed };

class NetworkStationsTest : public LockTest, public ::testing::WithParamInterface<Stations> {
 protected:
  // Repeats the call for as long as it fails with error class 2, yielding between tries. Success
  // or an error of another class ends it at once, and a million tries end it as a failure. DbOk is
  // left as the last try set it, so a caller may ignore the result and test DbOk.
  template <typename Call>
  static bool Retried(Call call) {
    for (int tries = 0; tries < 1000000; ++tries) {
      call();
      if (DbOk || DbErrorClass() != 2) return DbOk;
      std::this_thread::yield();
    }
    return false;
  }

  // One station: its exit code, then what it committed and the reads of its
  // own records that came back other than it left them.
  int Station(ChildProcess& self, int index, Path path) {
    setenv("QBX_NETWORK_FS", path == Path::kOff ? "0" : "1", 1);
    // Lives until Station returns, so everything Changes does, the close included, runs with the
    // double in place.
    platform::testing::NfsCacheDouble client(HostPath(""), path == Path::kDirect);
    Content mine;
    std::int32_t staleReads = 0;
    const int code = Changes(self, index, mine, staleReads);
    // The parent receives in exactly this order: code, count, id and version pairs, stale reads.
    // All of it is sent after a failure too, so changes committed before the failure are still
    // checked.
    self.Report(code);
    self.Report(std::int32_t(mine.size()));
    for (auto [id, v] : mine) {
      self.Report(std::int32_t(id));
      self.Report(std::int32_t(v));
    }
    self.Report(staleReads);
    return 0;
  }

  int Changes(ChildProcess& self, int index, Content& mine, std::int32_t& staleReads) {
    std::mt19937 rng(2000 + index);
    const bool started = StartSharedInChild();
    FileSet* fs = nullptr;
    const bool opened = started && Retried([&] { DbOpenFileSet(fs, Name("SHARED")); });
    // Signalled even when the start or the open failed, so that the parent's wait ends and the
    // failure arrives as a code. The wait that follows holds the changes back until all stations
    // have got this far.
    self.Signal();
    self.Await();
    if (!started) return kStartFailed;
    if (!opened) return kOpenFailed;
    std::map<std::uint32_t, std::int32_t> where;
    // Ids are disjoint by station: index 0 counts from 1000000, index 1 from 2000000. The parent
    // can therefore merge the reports without one overwriting another.
    std::uint32_t nextId = std::uint32_t(index + 1) * 1000000;
    for (int change = 0; change < kChangesPerStation; ++change) {
      if (!Retried([] { DbLockAll(); })) return kLockFailed;
      std::uint32_t id = 0, version = 0;
      // The first change has to be an add, as there is nothing to rewrite; after that about 40 in
      // 100 are adds.
      if (mine.empty() || rng() % 100 < 40) {
        id = nextId++;
        auto rec = WorkRecord(id, 0);
        std::int32_t n = 0;
        DbAddRecord(fs, n, rec.data());
        if (DbOk) DbAddKey(fs, 1, n, WorkKey(id, 0, 1));
        if (DbOk) DbAddKey(fs, 2, n, WorkKey(id, 0, 2));
        where[id] = n;
      } else {
        auto it = std::next(mine.begin(), long(rng() % mine.size()));
        id = it->first;
        version = it->second + 1;
        const std::int32_t n = where[id];
        auto rec = WorkRecord(id, version);
        DbPutRecord(fs, n, rec.data());
        // Only the second index's key follows the version. Going from version 0 to 1 deletes
        // WorkKey(id, 0, 2) and adds WorkKey(id, 1, 2), while the first index keeps WorkKey(id, 0,
        // 1). The old version can still be read from mine, which is updated only after the unlock.
        if (DbOk) DbDeleteKey(fs, 2, n, WorkKey(id, it->second, 2));
        if (DbOk) DbAddKey(fs, 2, n, WorkKey(id, version, 2));
      }
      // Kept before the unlock, whose own result is then read from DbOk. A change enters mine only
      // if both succeeded.
      const bool changed = DbOk;
      DbUnlockAll();
      if (!changed || !DbOk) return kChangeFailed;
      mine[id] = version;

      // A record of its own read back under the momentary read lock, and
      // found by its key.
      auto it = std::next(mine.begin(), long(rng() % mine.size()));
      std::vector<std::uint8_t> rec(kWorkRecordLength);
      std::int32_t n = 0;
      Retried([&] { DbFindKey(fs, 1, n, WorkKey(it->first, 0, 1)); });
      if (DbOk) Retried([&] { DbGetRecord(fs, n, rec.data()); });
      // A find or read that failed, even after its retries, counts as stale just like a wrong
      // record number or wrong contents.
      if (!DbOk || n != where[it->first] || rec != WorkRecord(it->first, it->second)) {
        ++staleReads;
      }
    }
    DbCloseFileSet(fs);
    if (!DbOk) return kCloseFailed;
    DbNetStop();
    DbReleaseStation(Name("STATIONS.LOG"));
    return 0;
  }
};

TEST_P(NetworkStationsTest, StationsOnTheirOwnCachesKeepEveryUpdate) {
  const Stations setup = GetParam();
  FileSet* fs = CreateSet("SHARED", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  DbCloseFileSet(fs);

  std::vector<std::unique_ptr<ChildProcess>> stations;
  for (int i = 0; i < setup.stations; ++i) {
    stations.push_back(std::make_unique<ChildProcess>(
        [this, i, &setup](ChildProcess& self) { return Station(self, i, setup.path); }));
  }
  // Every station is awaited before the first is signalled, so their changes overlap instead of
  // running one after another.
  for (auto& s : stations) ASSERT_TRUE(s->Await()) << "station exit " << s->Wait();
  for (auto& s : stations) s->Signal();

  Content committed;
  int failedStations = 0, staleReads = 0;
  for (auto& s : stations) {
    std::int32_t code = 0, count = 0, stale = 0;
    ASSERT_TRUE(s->Receive(code) && s->Receive(count)) << "station exit " << s->Wait();
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t id = 0, version = 0;
      ASSERT_TRUE(s->Receive(id) && s->Receive(version));
      committed[std::uint32_t(id)] = std::uint32_t(version);
    }
    ASSERT_TRUE(s->Receive(stale));
    staleReads += stale;
    if (code != 0) ++failedStations;
    EXPECT_EQ(s->Wait(), 0);
  }

  // What the server holds, read by a station of its own.
  fs = OpenSet("SHARED");
  // Copied because the calls below set DbOk again.
  const bool usable = DbOk;
  int lost = 0;
  // A refused set leaves lost at 0, so this text is what makes the safe paths fail in that case.
  std::string unsound = usable ? "" : "refused, error " + std::to_string(DbError);
  if (usable) {
    unsound = WhatIsUnsound(fs);
    std::map<std::uint32_t, std::uint32_t> found;
    std::vector<std::uint8_t> r(kWorkRecordLength);
    for (std::int32_t n = 1; n < DbFileLength(fs); ++n) {
      DbGetRecord(fs, n, r.data());
      if (DbOk && std::memcmp(r.data(), "\0\0\0\0", 4) == 0)
        found[IdOf(r.data())] = VersionOf(r.data());
    }
    for (auto [id, version] : committed) {
      // Any version other than the last committed one counts as lost, a newer one included.
      // Records found that no station reported are not counted here.
      if (!found.count(id) || found[id] != version) ++lost;
    }
  }
  const int changes = setup.stations * kChangesPerStation;
  RecordProperty("lost_updates", lost);
  RecordProperty("stale_reads", staleReads);
  RecordProperty("failed_stations", failedStations);
  std::printf("stations %d, changes %d: lost updates %d, stale reads %d, failed stations %d%s%s\n",
              setup.stations, changes, lost, staleReads, failedStations,
              unsound.empty() ? "" : ", set ", unsound.c_str());
  if (setup.path == Path::kOff) {
    // One sign of harm of any kind is enough. Without it the double would have shown nothing, and
    // the passes with the safe path on would prove little.
    EXPECT_TRUE(lost > 0 || staleReads > 0 || failedStations > 0 || !unsound.empty())
        << "the double did not bite";
  } else {
    EXPECT_EQ(failedStations, 0);
    EXPECT_EQ(staleReads, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unsound, "");
  }
}

// Gives names such as 4StationsDirect.
std::string SetupName(const ::testing::TestParamInfo<Stations>& info) {
  const char* path[] = {"SafePathOff", "Direct", "Revalidating"};
  return std::to_string(info.param.stations) + "Stations" + path[int(info.param.path)];
}

INSTANTIATE_TEST_SUITE_P(OnTheDouble, NetworkStationsTest,
                         ::testing::Values(Stations{2, Path::kOff}, Stations{4, Path::kOff},
                                           Stations{8, Path::kOff}, Stations{2, Path::kDirect},
                                           Stations{4, Path::kDirect}, Stations{8, Path::kDirect},
                                           Stations{2, Path::kRevalidating},
                                           Stations{4, Path::kRevalidating},
                                           Stations{8, Path::kRevalidating}),
                         SetupName);

}  // namespace
}  // namespace isam::testing
