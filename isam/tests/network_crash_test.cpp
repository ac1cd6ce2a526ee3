// The crash loop with the writer on a machine of its own over a network
// file system (the NFS-client double in the writer's process): a kill takes
// the writes the client still held with it, as a machine that loses power
// loses its unsent writes. The set is then looked at on the server. With
// the network-safe path every change whose release had returned is there,
// and a set that opens is sound. Without it nothing committed is lost
// either, as the dirty mark and the release's pages are committed, but the
// release's last write, the clean mark, stays in the client: every kill
// after a change leaves the set to be rebuilt.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <random>
#include <set>

#include "crash_writer.h"
#include "platform/testing/nfs_cache_double.h"

namespace isam::testing {
namespace {

enum class Path { kOff, kDirect, kRevalidating };

class NetworkCrashTest : public LockTest, public ::testing::WithParamInterface<Path> {
 protected:
  // The live records, the torn and doubled ones left to WhatIsUnsound.
  static Content LiveRecords(FileSet* fs) {
    Content content;
    std::vector<std::uint8_t> r(kWorkRecordLength);
    for (std::int32_t n = 1; n < DbFileLength(fs); ++n) {
      DbGetRecord(fs, n, r.data());
      if (DbOk && std::memcmp(r.data(), "\0\0\0\0", 4) == 0)
        content[IdOf(r.data())] = VersionOf(r.data());
    }
    return content;
  }

  // The committed records not found as committed; those the pending change
  // touched may be as they were to become.
  static int Lost(const Content& found, const Content& committed, const Content& withPending) {
    int lost = 0;
    for (auto [id, version] : committed) {
      const auto f = found.find(id);
      const auto p = withPending.find(id);
      const bool asCommitted = f != found.end() && f->second == version;
      const bool asPending =
          p == withPending.end() ? f == found.end() : f != found.end() && f->second == p->second;
      if (!asCommitted && !asPending) ++lost;
    }
    return lost;
  }
};

TEST_P(NetworkCrashTest, KilledStationsLoseNothingCommitted) {
  const Path path = GetParam();
  FileSet* fs = CreateSet("CRASH", kWorkRecordLength, {{12, 0}, {8, 1}});
  ASSERT_NE(fs, nullptr);
  DbCloseFileSet(fs);

  std::mt19937 rng(20261223);
  Content model;
  std::uint32_t nextId = 1;
  int opened = 0, rebuilt = 0, committed = 0, lost = 0, lostRounds = 0, openedDamaged = 0;
  int openedAfterChanges = 0;
  constexpr int kRounds = 40;
  constexpr std::uint64_t kMaxOperations = 400;
  for (int round = 0; round < kRounds; ++round) {
    const unsigned seed = rng();
    const std::uint64_t killAt = 1 + rng() % kMaxOperations;
    ChildProcess writer([&](ChildProcess& self) {
      setenv("QBX_NETWORK_FS", path == Path::kOff ? "0" : "1", 1);
      // The kill ends the station with its cache and what that held.
      platform::testing::NfsCacheDouble client(HostPath(""), path == Path::kDirect);
      if (!StartSharedInChild()) return 9;
      return CrashWriter(self, Name("CRASH"), nextId, seed, killAt);
    });
    ASSERT_TRUE(writer.Await()) << "writer did not start: " << writer.Wait();
    const KilledWriter killed = ReadWriterLog(writer.ReportFd(), model, nextId);
    ASSERT_EQ(writer.Wait(), 128 + SIGKILL) << "the writer stopped by itself";
    committed += killed.committed;
    Content withPending = model;
    Apply(withPending, killed.pending);

    // The server's files, as the next station to open them sees them.
    fs = OpenSet("CRASH");
    if (fs != nullptr) {
      ++opened;
      openedAfterChanges += killed.committed > 0;
      const Content found = LiveRecords(fs);
      const std::string unsound = WhatIsUnsound(fs);
      if (!unsound.empty() || (found != model && found != withPending)) {
        ++openedDamaged;
        if (path != Path::kOff) ADD_FAILURE() << "round " << round << ": opened while " << unsound;
      }
      const int gone = Lost(found, model, withPending);
      lost += gone;
      lostRounds += gone > 0;
      model = found;
      if (unsound.empty()) {
        DbCloseFileSet(fs);
        ASSERT_DB_OK();
        continue;
      }
      DbCloseFileSet(fs);
    } else {
      ASSERT_EQ(DbError, kErrSetNotUsable) << "round " << round;
      ++rebuilt;
    }
    RebuildWorkSet(Name("CRASH"));
    ASSERT_DB_OK() << "round " << round;
    fs = OpenSet("CRASH");
    ASSERT_DB_OK() << "round " << round;
    const Content found = LiveRecords(fs);
    ASSERT_EQ(WhatIsUnsound(fs), "") << "round " << round << " rebuilt";
    const int gone = Lost(found, model, withPending);
    lost += gone;
    lostRounds += gone > 0;
    model = found;
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
  }
  const char* name[] = {"safe path off", "direct", "revalidating"};
  std::printf(
      "%s: %d rounds, %d changes committed: lost %d in %d rounds, opened %d (damaged %d, "
      "after changes %d), rebuilt %d\n",
      name[int(path)], kRounds, committed, lost, lostRounds, opened, openedDamaged,
      openedAfterChanges, rebuilt);
  RecordProperty("lost_updates", lost);
  RecordProperty("opened_damaged", openedDamaged);
  EXPECT_GT(committed, kRounds);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(openedDamaged, 0);
  if (path == Path::kOff) {
    EXPECT_EQ(openedAfterChanges, 0) << "the double did not hold the clean mark";
  } else {
    EXPECT_GT(openedAfterChanges, 0);
    EXPECT_GT(rebuilt, 0);
  }
}

std::string PathName(const ::testing::TestParamInfo<Path>& info) {
  const char* name[] = {"SafePathOff", "Direct", "Revalidating"};
  return name[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(OnTheDouble, NetworkCrashTest,
                         ::testing::Values(Path::kOff, Path::kDirect, Path::kRevalidating),
                         PathName);

}  // namespace
}  // namespace isam::testing
