// The rebuild killed at random moments (before a file operation chosen at
// random), in its copy phase and in its key phase, over and over: every time the set either opens
// with every record (the rebuild had ended) or is refused as unfinished (10010), and the next
// rebuild gives back every record with both indexes complete.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>

#include "child_process.h"
#include "platform/dos_file.h"
#include "workload.h"

namespace isam::testing {
namespace {

constexpr std::uint32_t kRecords = 300;

// The child's report pipe: the progress procedure writes each new phase's
// key number to it (0 while copying).
int phasePipe = -1;
int lastPhase = -1;

void ReportPhase(int keyNo, std::int32_t, std::int32_t, const void*, std::uint32_t) {
  if (keyNo == lastPhase) return;
  lastPhase = keyNo;
  const char phase = char('0' + keyNo);
  [[maybe_unused]] ssize_t n = ::write(phasePipe, &phase, 1);
}

class RebuildKillTest : public LockTest {
 protected:
  // A set of records left unfinished, as a program killed in a change
  // leaves it.
  void SetUp() override {
    LockTest::SetUp();
    FileSet* fs = CreateSet("RBK", kWorkRecordLength, {{12, 0}, {8, 1}});
    ASSERT_NE(fs, nullptr);
    AddWorkRecords(fs, kRecords, 11);
    ASSERT_DB_OK();
    content_ = ReadContent(fs);
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    for (const char* file : kFiles) saved_.push_back(ReadHost(file));
    saved_[0][20] = 1;  // the dirty byte
  }
  void Restore() {
    for (std::size_t i = 0; i < saved_.size(); ++i) WriteHost(kFiles[i], saved_[i]);
    std::filesystem::remove(HostPath("RBK.SAV"));
    std::filesystem::remove(HostPath("RBK.MSG"));
  }
  // The set after a rebuild: every record, both indexes complete.
  void ExpectWhole(FileSet* fs, int round) {
    EXPECT_EQ(ReadContent(fs), content_) << "round " << round;
    ExpectIndexesComplete(fs);
  }

  static constexpr const char* kFiles[] = {"RBK.DAT", "RBK.IX", "RBK.DIA"};
  Content content_;
  std::vector<std::vector<std::uint8_t>> saved_;
};

TEST_F(RebuildKillTest, KilledInEitherPhaseTheSetIsRefusedAndRebuiltWithEveryRecord) {
  UsePool(8);
  // A rebuild in a child of the test, reporting its phases, killed just
  // before its n-th file operation. The kills are placed by file operation,
  // not by time, so that a busy machine moves none of them past the
  // rebuild's end: a first rebuild (kCount) runs through and reports how
  // many operations it made, and the kills are spread over them.
  constexpr std::uint64_t kCount = ~std::uint64_t{0};
  auto rebuild = [this](std::uint64_t killAt) {
    Restore();
    auto child = std::make_unique<ChildProcess>([this, killAt](ChildProcess& self) {
      // The count goes through the pipe the phases would use.
      if (killAt != kCount) {
        phasePipe = self.ReportFd();
        Settings.rebuildProgress = ReportPhase;
      }
      platform::KillAtFileOperation(killAt);
      RebuildWorkSet(Name("RBK"));
      const bool ok = DbOk;
      const std::uint64_t count = platform::KillAtFileOperation(0);
      if (killAt == kCount) self.Report(static_cast<std::int32_t>(count));
      return ok ? 0 : 1;
    });
    EXPECT_TRUE(child->Started()) << "the rebuild did not start";
    return child;
  };
  std::int32_t operations = 0;
  {
    auto counted = rebuild(kCount);
    ASSERT_TRUE(counted->Receive(operations));
    ASSERT_EQ(counted->Wait(), 0);
  }
  ASSERT_GT(operations, 0);

  std::mt19937 rng(20260116);
  int copying = 0, indexing = 0, ended = 0, round = 0;
  for (; round < 150 && (round < 30 || copying < 3 || indexing < 3); ++round) {
    auto child = rebuild(1 + rng() % (std::uint64_t(operations) * 6 / 5));
    const int status = child->Wait();
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "round " << round << ": " << status;
    char phase = '0', got = 0;
    while (::read(child->ReportFd(), &got, 1) == 1) phase = got;
    if (status == 0) {
      ++ended;
    } else if (phase == '0') {
      ++copying;  // or before the first slot was copied
    } else {
      ++indexing;
    }

    FileSet* fs = OpenSet("RBK");
    if (fs == nullptr) {
      ASSERT_EQ(DbError, kErrSetNotUsable) << "round " << round << ", phase " << phase;
      RebuildWorkSet(Name("RBK"));
      ASSERT_DB_OK() << "round " << round;
      fs = OpenSet("RBK");
      ASSERT_DB_OK() << "round " << round;
    }
    ExpectWhole(fs, round);
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    if (HasFailure()) break;
  }
  EXPECT_GE(copying, 3);
  EXPECT_GE(indexing, 3);
  RecordProperty("rounds", round);
  RecordProperty("copying", copying);
  RecordProperty("indexing", indexing);
  RecordProperty("ended", ended);
}

}  // namespace
}  // namespace isam::testing
