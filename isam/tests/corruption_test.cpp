// Bytes of a small sound set flipped at random, case after case: the open
// and a short workload end in engine errors or leave a sound set, never in
// a crash, a sanitizer report or a loop without end. A set that the flips
// left sound (they fell on bytes that do not count) stays sound through
// the workload.
#include <gtest/gtest.h>

#include <random>

#include "workload.h"

namespace isam::testing {
namespace {

constexpr std::uint32_t kRecords = 120;
constexpr int kCases = 300;

class CorruptionTest : public LockTest {
 protected:
  void SetUp() override {
    LockTest::SetUp();
    FileSet* fs = CreateSet("COR", kWorkRecordLength, {{12, 0}, {8, 1}});
    ASSERT_NE(fs, nullptr);
    AddWorkRecords(fs, kRecords, 7);
    ASSERT_DB_OK();
    DbLockAll();
    for (std::int32_t n = 10; n <= 40; n += 3) {  // free slots and pages too
      std::vector<std::uint8_t> rec(kWorkRecordLength);
      DbGetRecord(fs, n, rec.data());
      for (int k = 1; k <= 2; ++k) DbDeleteKey(fs, k, n, WorkKeyOf(rec.data(), k));
      DbDeleteRecord(fs, n);
    }
    DbUnlockAll();
    ASSERT_DB_OK();
    ASSERT_EQ(WhatIsUnsound(fs), "");
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    dat_ = ReadHost("COR.DAT");
    ix_ = ReadHost("COR.IX");
  }

  // Adds, deletes found through key 1, and a scan of key 2, in one write
  // lock; true when every call succeeded.
  static bool Workload(FileSet* fs, std::mt19937& rng) {
    bool ok = true;
    auto step = [&ok] { ok = ok && DbOk; };
    DbLockAll();
    step();
    if (!DbOk) return false;
    for (std::uint32_t i = 0; i < 3; ++i) {
      const std::uint32_t id = 1000 + i;
      const auto rec = WorkRecord(id, i);
      std::int32_t n = 0;
      DbAddRecord(fs, n, rec.data());
      step();
      if (!DbOk) continue;
      DbAddKey(fs, 1, n, WorkKey(id, i, 1));
      step();
      DbAddKey(fs, 2, n, WorkKey(id, i, 2));
      step();
    }
    for (int i = 0; i < 3; ++i) {
      std::int32_t n = 0;
      DbFindKey(fs, 1, n, WorkKey(1 + rng() % kRecords, 0, 1));
      if (!DbOk) {
        ok = ok && DbError == kErrKeyNotFound;  // deleted in the set up
        continue;
      }
      std::vector<std::uint8_t> rec(kWorkRecordLength);
      DbGetRecord(fs, n, rec.data());
      step();
      if (!DbOk) continue;
      DbDeleteRecord(fs, n);
      step();
      for (int k = 1; k <= 2; ++k) {
        DbDeleteKey(fs, k, n, WorkKeyOf(rec.data(), k));
        step();
      }
    }
    std::int32_t n = 0;
    std::string key;
    DbClearKey(fs, 2);
    for (int i = 0; i < 400; ++i) {
      DbNextKey(fs, 2, n, key);
      if (!DbOk) {
        ok = ok && DbError == kErrNoNextKey;
        break;
      }
    }
    DbUnlockAll();
    step();
    return ok;
  }

  std::vector<std::uint8_t> dat_, ix_;
};

TEST_F(CorruptionTest, FlippedBytesEndInAnErrorOrASoundSet) {
  UsePool(8);
  std::mt19937 rng(20260116);
  int refused = 0, sound = 0, damaged = 0;
  for (int c = 0; c < kCases; ++c) {
    auto dat = dat_, ix = ix_;
    const int flips = 1 + int(rng() % 4);
    for (int f = 0; f < flips; ++f) {
      auto& file = rng() % 5 < 2 ? dat : ix;
      file[rng() % file.size()] ^= std::uint8_t(1 + rng() % 255);
    }
    WriteHost("COR.DAT", dat);
    WriteHost("COR.IX", ix);
    FileSet* fs = nullptr;
    DbOpenFileSet(fs, Name("COR"), kWorkRecordLength);
    if (fs == nullptr) {
      EXPECT_NE(DbError, 0) << "case " << c;
      ++refused;
      continue;
    }
    const bool wasSound = WhatIsUnsound(fs).empty();
    const bool ran = Workload(fs, rng);
    if (wasSound) {
      ++sound;
      EXPECT_TRUE(ran) << "case " << c << ": a sound set failed, error " << DbError;
      EXPECT_EQ(WhatIsUnsound(fs), "") << "case " << c;
    } else {
      ++damaged;
      WhatIsUnsound(fs);  // the checker reads damaged sets too
    }
    DbCloseFileSet(fs);
    if (wasSound) {
      EXPECT_DB_OK() << "case " << c;
    }
    if (HasFailure()) break;
  }
  // The flips reached every outcome.
  EXPECT_GT(refused, 0);
  EXPECT_GT(sound, 0);
  EXPECT_GT(damaged, 0);
  RecordProperty("refused", refused);
  RecordProperty("sound", sound);
  RecordProperty("damaged", damaged);
}

}  // namespace
}  // namespace isam::testing
