// The record and key operations inside the lock rule: changes only under
// the write lock, reads under a momentary read lock that another station's
// write lock turns away with the operation's own class-2 number, and what a
// station sees of another's changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "isam/index_check.h"
#include "lock_fixture.h"

namespace isam::testing {
namespace {

class LockedOperationsTest : public LockTest {
 protected:
  static std::string Key(int i) { return "KEY" + std::to_string(10000 + i); }
  std::vector<std::uint8_t> rec_ = std::vector<std::uint8_t>(40, 0);
};

TEST_F(LockedOperationsTest, ChangesNeedTheWriteLock) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbLockAll();
  std::int32_t r = 0;
  DbAddRecord(fs, r, rec_.data());
  DbAddKey(fs, 1, r, "SMITH");
  DbUnlockAll();
  ASSERT_DB_OK();
  const auto dat = ReadHost("ADR.DAT"), ix = ReadHost("ADR.IX");

  struct Case {
    const char* what;
    std::function<void()> change;
    int error;
  } cases[] = {
      {"put", [&] { DbPutRecord(fs, r, rec_.data()); }, kErrPutNeedsLock},
      {"add",
       [&] {
         std::int32_t n = 0;
         DbAddRecord(fs, n, rec_.data());
       },
       kErrAddNeedsLock},
      {"delete", [&] { DbDeleteRecord(fs, r); }, kErrDeleteNeedsLock},
      {"add key", [&] { DbAddKey(fs, 1, r, "JONES"); }, kErrAddKeyNeedsLock},
      {"delete key", [&] { DbDeleteKey(fs, 1, r, "SMITH"); }, kErrDeleteKeyNeedsLock},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_FALSE(DbOk) << c.what;
    EXPECT_EQ(DbError, c.error) << c.what;
    EXPECT_EQ(DbErrorClass(), 4) << c.what;
  }
  EXPECT_EQ(ReadHost("ADR.DAT"), dat);
  EXPECT_EQ(ReadHost("ADR.IX"), ix);
  EXPECT_FALSE(fs->changed);

  // Reads need no write lock; a pointer to a closed set is refused.
  std::int32_t found = 0;
  DbFindKey(fs, 1, found, "SMITH");
  EXPECT_DB_OK();
  EXPECT_EQ(found, r);
  FileSet* stale = fs;
  DbCloseFileSet(fs);
  DbGetRecord(stale, 1, rec_.data());
  EXPECT_DB_ERROR(kErrInvalidHandle);
  std::string key;
  DbNextKey(stale, 1, found, key);
  EXPECT_DB_ERROR(kErrInvalidHandle);
}

TEST_F(LockedOperationsTest, AnotherStationsWriteLockTurnsCallsAway) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbLockAll();
  std::int32_t r = 0;
  DbAddRecord(fs, r, rec_.data());
  DbAddKey(fs, 1, r, "SMITH");
  DbUnlockAll();
  DbCloseFileSet(fs);
  DbNetStop();
  StartShared();

  ChildProcess writer([this](ChildProcess& self) {
    FileSet* theirs = nullptr;
    if (!StartSharedInChild()) return 1;
    self.Await();
    DbOpenFileSet(theirs, Name("ADR"));
    DbLockAll();
    if (!DbOk) return 2;
    self.Signal();
    self.Await();
    DbUnlockAll();
    // The other station's refused calls left nothing locked.
    DbLockAll();
    self.Report(DbError);
    DbUnlockAll();
    return DbOk ? 0 : 3;
  });
  fs = OpenSet("ADR");
  ASSERT_DB_OK();
  writer.Signal();
  ASSERT_TRUE(writer.Await());

  std::int32_t n = 0;
  std::string key = "SMITH";
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
  } cases[] = {
      {"get", [&] { DbGetRecord(fs, 1, rec_.data()); }, kErrLockedGetRecord},
      {"used records", [&] { DbUsedRecords(fs); }, kErrLockedUsedRecords},
      {"find", [&] { DbFindKey(fs, 1, n, "SMITH"); }, kErrLockedFindKey},
      {"search", [&] { DbSearchKey(fs, 1, n, key); }, kErrLockedSearchKey},
      {"next", [&] { DbNextKey(fs, 1, n, key); }, kErrLockedNextKey},
      {"previous", [&] { DbPrevKey(fs, 1, n, key); }, kErrLockedPrevKey},
      {"clear", [&] { DbClearKey(fs, 1); }, kErrLockedClearKey},
      {"lock all", [&] { DbLockAll(); }, kErrWriteLockRefused},
      {"open",
       [&] {
         FileSet* more = nullptr;
         DbOpenFileSet(more, Name("ADR"));
       },
       kErrControlBusy},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_FALSE(DbOk) << c.what;
    EXPECT_EQ(DbError, c.error) << c.what;
    EXPECT_EQ(DbErrorClass(), 2) << c.what;
  }
  EXPECT_FALSE(fs->lock->writeLocked);
  // A raw read takes no lock at all.
  DbGetRecordRaw(fs, 1, rec_.data());
  EXPECT_DB_OK();

  writer.Signal();
  std::int32_t relockError = -1;
  ASSERT_TRUE(writer.Receive(relockError));
  EXPECT_EQ(relockError, 0);
  EXPECT_EQ(writer.Wait(), 0);
  DbFindKey(fs, 1, n, "SMITH");
  EXPECT_DB_OK();
  DbLockAll();
  EXPECT_DB_OK();
  DbUnlockAll();
  EXPECT_DB_OK();
}

TEST_F(LockedOperationsTest, AStationSeesWhatAnotherChanged) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}, {10, 1}});
  DbCloseFileSet(fs);
  DbNetStop();
  StartShared();

  ChildProcess other([this](ChildProcess& self) {
    FileSet* theirs = nullptr;
    if (!StartSharedInChild()) return 1;
    self.Await();
    DbOpenFileSet(theirs, Name("ADR"));
    DbLockAll();
    std::vector<std::uint8_t> rec(40, 0);
    // Enough keys to split the root this station's pages were read from,
    // and a few of the first station's keys taken out.
    for (int i = 100; i < 400 && DbOk; ++i) {
      std::int32_t r = 0;
      DbAddRecord(theirs, r, rec.data());
      if (DbOk) DbAddKey(theirs, 1, r, Key(i));
      if (DbOk) DbAddKey(theirs, 2, r, "SAME");
    }
    for (int i = 0; i < 10 && DbOk; ++i) DbDeleteKey(theirs, 1, i + 1, Key(i));
    if (!DbOk) return 2;
    DbUnlockAll();
    if (!DbOk) return 3;
    DbCloseFileSet(theirs);
    return DbOk ? 0 : 4;
  });

  fs = OpenSet("ADR");
  ASSERT_DB_OK();
  DbLockAll();
  for (int i = 0; i < 100; ++i) {
    std::int32_t r = 0;
    DbAddRecord(fs, r, rec_.data());
    DbAddKey(fs, 1, r, Key(i));
  }
  DbUnlockAll();
  ASSERT_DB_OK();
  std::int32_t n = 0;
  std::string key;
  DbClearKey(fs, 1);
  DbNextKey(fs, 1, n, key);
  ASSERT_DB_OK();
  EXPECT_EQ(key, Key(0));

  other.Signal();
  ASSERT_EQ(other.Wait(), 0);

  // The cursor was lost with the pages it stood on.
  DbNextKey(fs, 1, n, key);
  EXPECT_DB_ERROR(kErrNextPositionLost);
  for (int i = 0; i < 400; ++i) {
    DbFindKey(fs, 1, n, Key(i));
    if (i < 10) {
      EXPECT_EQ(DbError, kErrKeyNotFound) << Key(i);
    } else {
      EXPECT_DB_OK() << Key(i);
      EXPECT_EQ(n, i + 1);
    }
  }
  EXPECT_EQ(DbUsedRecords(fs), 400);
  DbFindKey(fs, 2, n, "SAME");
  EXPECT_DB_OK();
  EXPECT_EQ(n, 101);
  EXPECT_TRUE(CheckIndex(fs, 1).empty());
  EXPECT_TRUE(CheckIndex(fs, 2).empty());
  // The refresh cleared this station's slot.
  const auto dia = ReadHost("ADR.DIA");
  const std::size_t own = ControlSlotOffset(Station, fs->lock->slotSize);
  ASSERT_GT(dia.size(), own);
  EXPECT_EQ(dia[own], 0);
}

TEST_F(LockedOperationsTest, ImpossibleHeadersFromAnotherStationAreRefused) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbLockAll();
  std::int32_t r = 0;
  DbAddRecord(fs, r, rec_.data());
  DbAddKey(fs, 1, r, "SMITH");
  DbUnlockAll();
  ASSERT_DB_OK();
  const auto dat = ReadHost("ADR.DAT"), ix = ReadHost("ADR.IX");
  auto dia = ReadHost("ADR.DIA");
  dia[3] = 0xFF;  // "everything changed", as another station would leave it

  // A header whose shape differs from the one the set was opened with.
  auto badIndex = ix;
  badIndex[12] ^= 0x40;  // page size
  auto badData = dat;
  badData[16] = 7;  // key count
  for (const auto& [file, bytes] : {std::pair{"ADR.IX", badIndex}, {"ADR.DAT", badData}}) {
    WriteHost(file, bytes);
    WriteHost("ADR.DIA", dia);
    std::int32_t n = 0;
    DbFindKey(fs, 1, n, "SMITH");
    EXPECT_DB_ERROR(kErrDamaged);
    EXPECT_EQ(fs->keyCount, 1);
    EXPECT_EQ(fs->desc[1].slotSize, (10 + 9) * 62 + 6);
    WriteHost("ADR.DAT", dat);
    WriteHost("ADR.IX", ix);
    // The refresh failed, so the next one reloads everything.
    EXPECT_TRUE(fs->lock->forceRefresh);
    DbFindKey(fs, 1, n, "SMITH");
    EXPECT_DB_OK() << file;
    EXPECT_EQ(n, r);
  }
}

TEST_F(LockedOperationsTest, AStationThatDiedInItsWriteLockLeavesTheSetUnusable) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbCloseFileSet(fs);
  DbNetStop();
  StartShared();
  ChildProcess dying([this](ChildProcess& self) {
    FileSet* theirs = nullptr;
    if (!StartSharedInChild()) return 1;
    self.Await();
    DbOpenFileSet(theirs, Name("ADR"));
    DbLockAll();
    std::vector<std::uint8_t> rec(40, 0);
    std::int32_t r = 0;
    DbAddRecord(theirs, r, rec.data());
    self.Signal();
    self.Await();  // killed here
    return 0;
  });
  fs = OpenSet("ADR");
  ASSERT_DB_OK();
  dying.Signal();
  ASSERT_TRUE(dying.Await());
  dying.Kill();
  dying.Wait();

  // Its write lock went with it, its half change did not.
  DbLockAll();
  EXPECT_DB_ERROR(kErrSetNotUsable);
  EXPECT_FALSE(fs->lock->writeLocked);
  DbCloseFileSet(fs);
  EXPECT_DB_OK();
  fs = OpenSet("ADR");
  EXPECT_DB_ERROR(kErrSetNotUsable);
}

}  // namespace
}  // namespace isam::testing
