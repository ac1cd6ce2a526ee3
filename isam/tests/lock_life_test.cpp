// The life of a file set through the lock layer: create, open, close,
// flush, close-all, the control file they leave, and the single-user claim.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "child_process.h"
#include "isam/file_header.h"
#include "lock_fixture.h"

namespace isam::testing {
namespace {

std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::vector<std::uint8_t> Marker(std::size_t slotBytes) {
  std::vector<std::uint8_t> dia(3 + slotBytes, 0);
  dia[1] = 0xD0;  // 2000, little-endian
  dia[2] = 0x07;
  return dia;
}

class LifeTest : public LockTest {};

TEST_F(LifeTest, CreateCloseReopenLeavesTheHeadersOnDisk) {
  FileSet* fs = CreateSet("ADR", 100, {{10, 1}, {20, 0}});
  ASSERT_NE(fs, nullptr);
  ASSERT_NE(fs->lock, nullptr);
  DbCloseFileSet(fs);
  ASSERT_DB_OK();
  EXPECT_EQ(fs, nullptr);

  auto dat = ReadHost("ADR.DAT");
  ASSERT_EQ(dat.size(), 100u);  // the header slot only
  EXPECT_EQ(I32(dat, 0), -1);   // free head
  EXPECT_EQ(I32(dat, 4), 0);    // free slots
  EXPECT_EQ(I32(dat, 8), 0);    // highest
  EXPECT_EQ(I32(dat, 12), 100);
  EXPECT_EQ(I32(dat, 16), 2);
  EXPECT_EQ(dat[20], 0);  // dirty byte

  auto ix = ReadHost("ADR.IX");
  const int page1 = (10 + 9) * 62 + 6, page2 = (20 + 9) * 62 + 6;
  ASSERT_EQ(ix.size(), std::size_t(page1 + page2));  // row 0
  EXPECT_EQ(I32(ix, 12), page1);
  EXPECT_EQ(I32(ix, 16), 0);  // root
  EXPECT_EQ(ix[20], 1);       // duplicates
  EXPECT_EQ(I32(ix, page1 + 12), page2);
  EXPECT_EQ(ix[page1 + 20], 0);

  // Single user: one slot of (2 + 1) div 8 + 1 = 1 byte after the marker.
  EXPECT_EQ(ReadHost("ADR.DIA"), Marker(1));

  fs = OpenSet("ADR");
  ASSERT_DB_OK();
  EXPECT_EQ(fs->keyCount, 2);
  EXPECT_EQ(fs->desc[1].keyLength, 10);
  EXPECT_EQ(fs->desc[2].keyLength, 20);
}

TEST_F(LifeTest, ASetWithoutKeysHasNoIndexFile) {
  WriteHost("BARE.IX", {1, 2, 3});
  FileSet* fs = CreateSet("BARE", 30, {});
  ASSERT_NE(fs, nullptr);
  EXPECT_FALSE(std::filesystem::exists(HostPath("BARE.IX")));
  DbLockAll();
  std::int32_t r = 0;
  std::vector<std::uint8_t> rec(30, 0);
  DbAddRecord(fs, r, rec.data());
  EXPECT_EQ(r, 1);
  DbUnlockAll();
  ASSERT_DB_OK();
  DbCloseFileSet(fs);
  fs = OpenSet("BARE");
  ASSERT_DB_OK();
  EXPECT_EQ(DbUsedRecords(fs), 1);
  EXPECT_EQ(ReadHost("BARE.DIA"), Marker(1));
}

TEST_F(LifeTest, SlotSizeFollowsTheKeyCount) {
  struct Case {
    int keys;
    std::uint16_t slot;
  } cases[] = {{0, 1}, {6, 1}, {7, 2}, {8, 2}, {15, 3}, {100, 13}};
  for (const Case& c : cases) EXPECT_EQ(ControlSlotSize(c.keys), c.slot) << c.keys << " keys";

  // With 8 keys bit 9 is the something-changed bit, in the second byte.
  ChangeBits bits(8);
  EXPECT_EQ(bits.AnyBit(), 9);
  bits.Set(bits.AnyBit());
  EXPECT_EQ(bits.Data()[0], 0);
  EXPECT_EQ(bits.Data()[1], 0x02);

  std::initializer_list<KeySpec> eight = {{5, 0}, {5, 0}, {5, 0}, {5, 0},
                                          {5, 0}, {5, 0}, {5, 0}, {5, 0}};
  FileSet* fs = CreateSet("EIGHT", 40, eight);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->lock->slotSize, 2);
  EXPECT_EQ(ReadHost("EIGHT.DIA").size(), 3u + 2u);
}

TEST_F(LifeTest, MisusedVariablesAndClosesAreRefused) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  ASSERT_NE(fs, nullptr);
  FileSet* const before = fs;

  DbOpenFileSet(fs, Name("ADR"));
  EXPECT_DB_ERROR(kErrSetAlreadyOpen);
  // The missing data file is found before the variable is looked at.
  DbOpenFileSet(fs, Name("MISSING"));
  EXPECT_DB_ERROR(kErrFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(HostPath("MISSING.DIA")));
  DbCreateFileSet(fs, Name("OTHER"), 40, 1, MakeKeys({{10, 0}}));
  EXPECT_DB_ERROR(kErrSetAlreadyOpen);
  EXPECT_FALSE(std::filesystem::exists(HostPath("OTHER.DAT")));
  EXPECT_EQ(fs, before);

  // A second variable on the same files is another matter.
  FileSet* second = OpenSet("ADR");
  EXPECT_DB_OK();
  EXPECT_NE(second, nullptr);
  DbCloseFileSet(second);
  EXPECT_DB_OK();

  FileSet* none = nullptr;
  DbCloseFileSet(none);
  EXPECT_DB_ERROR(kErrSetNotOpen);

  DbLockAll();
  ASSERT_DB_OK();
  DbCloseFileSet(fs);
  EXPECT_DB_ERROR(kErrStillWriteLocked);
  EXPECT_EQ(fs, before);
  EXPECT_TRUE(IsOpen(fs));
  EXPECT_TRUE(fs->lock->writeLocked);
  DbUnlockAll();
  DbCloseFileSet(fs);
  EXPECT_DB_OK();
  DbCloseFileSet(fs);
  EXPECT_DB_ERROR(kErrSetNotOpen);
}

TEST_F(LifeTest, AStaleControlFileIsRepairedAtOpen) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbCloseFileSet(fs);
  // Left by an interrupted first open, or holding no end marker at all.
  const std::vector<std::vector<std::uint8_t>> stale = {
      {0}, {0, 1}, {0, 0xCF, 0x07, 9, 9}, std::vector<std::uint8_t>(40, 0xFF)};
  for (const auto& content : stale) {
    WriteHost("ADR.DIA", content);
    fs = OpenSet("ADR");
    ASSERT_DB_OK() << content.size() << " bytes";
    auto dia = ReadHost("ADR.DIA");
    dia[0] = 0;  // the lock byte keeps what it held; only its lock counts
    EXPECT_EQ(dia, Marker(1));
    DbCloseFileSet(fs);
  }
}

TEST_F(LifeTest, AnUnclosedSetIsRefused) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbLockAll();
  std::vector<std::uint8_t> rec(40, 0);
  std::int32_t r = 0;
  DbAddRecord(fs, r, rec.data());
  ASSERT_DB_OK();
  EXPECT_EQ(ReadHost("ADR.DAT")[20], 1);  // written before the change
  // As a program killed here leaves it.
  auto dat = ReadHost("ADR.DAT");
  fs->lock->writeLocked = false;
  DbCloseFileSet(fs);
  WriteHost("ADR.DAT", dat);

  FileSet* again = OpenSet("ADR");
  EXPECT_DB_ERROR(kErrSetNotUsable);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(OpenListHead(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(HostPath("ADR.DIA")));  // it was there before

  // A control file made by the failing open goes again.
  std::filesystem::remove(HostPath("ADR.DIA"));
  again = OpenSet("ADR");
  EXPECT_DB_ERROR(kErrSetNotUsable);
  EXPECT_FALSE(std::filesystem::exists(HostPath("ADR.DIA")));

  // A missing data file: the address books then create the set.
  again = OpenSet("NOTHERE");
  EXPECT_DB_ERROR(kErrFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(HostPath("NOTHERE.DIA")));
}

TEST_F(LifeTest, DataAndIndexPartsPlaceTheFiles) {
  std::filesystem::create_directory(HostPath("D1"));
  std::filesystem::create_directory(HostPath("D2"));
  const std::string name = Name("D1\\ADR") + " ; " + Name("D2\\ADR");
  FileSet* fs = nullptr;
  DbCreateFileSet(fs, name, 40, 1, MakeKeys({{10, 0}}));
  ASSERT_DB_OK();
  DbCloseFileSet(fs);
  for (const char* f : {"D1/ADR.DAT", "D1/ADR.DIA", "D2/ADR.IX"}) {
    EXPECT_TRUE(std::filesystem::exists(HostPath(f))) << f;
  }
  EXPECT_FALSE(std::filesystem::exists(HostPath("D1/ADR.IX")));
  EXPECT_FALSE(std::filesystem::exists(HostPath("D2/ADR.DAT")));
  DbOpenFileSet(fs, name);
  EXPECT_DB_OK();
}

TEST_F(LifeTest, SingleUserLockReleaseWritesEverything) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  std::vector<std::uint8_t> rec(40, 0);
  std::int32_t r = 0;
  DbLockAll();
  ASSERT_DB_OK();
  DbAddRecord(fs, r, rec.data());
  DbAddKey(fs, 1, r, "SMITH");
  DbUnlockAll();
  ASSERT_DB_OK();

  auto dat = ReadHost("ADR.DAT");
  EXPECT_EQ(dat[20], 0);
  EXPECT_EQ(I32(dat, 8), 1);  // highest
  auto ix = ReadHost("ADR.IX");
  EXPECT_EQ(I32(ix, 22), 1);  // entries
  EXPECT_NE(I32(ix, 16), 0);  // root
  EXPECT_EQ(ReadHost("ADR.DIA"), Marker(1));

  // The next change marks the set unfinished again until its release.
  DbLockAll();
  rec[10] = 'x';
  DbPutRecord(fs, r, rec.data());
  ASSERT_DB_OK();
  EXPECT_EQ(ReadHost("ADR.DAT")[20], 1);
  DbUnlockAll();
  EXPECT_EQ(ReadHost("ADR.DAT")[20], 0);
}

TEST_F(LifeTest, FlushAllBringsAChangedSetToDisk) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  std::vector<std::uint8_t> rec(40, 0);
  std::int32_t r = 0;
  DbLockAll();
  DbAddRecord(fs, r, rec.data());
  DbAddKey(fs, 1, r, "JONES");
  EXPECT_EQ(ReadHost("ADR.DAT")[20], 1);
  DbFlushAll();
  ASSERT_DB_OK();
  auto dat = ReadHost("ADR.DAT");
  EXPECT_EQ(dat[20], 0);
  EXPECT_EQ(I32(dat, 8), 1);
  EXPECT_EQ(I32(ReadHost("ADR.IX"), 22), 1);
  DbAddRecord(fs, r, rec.data());
  EXPECT_EQ(ReadHost("ADR.DAT")[20], 1);
  DbUnlockAll();
  EXPECT_DB_OK();
}

TEST_F(LifeTest, CloseAllLeavesOnlyAWriteLockedSetOpen) {
  FileSet* a = CreateSet("A", 40, {{10, 0}});
  FileSet* b = CreateSet("B", 40, {});
  DbLockAll();
  ASSERT_DB_OK();
  b->lock->writeLocked = false;  // only A stays locked
  DbCloseAll();
  EXPECT_DB_ERROR(kErrStillWriteLocked);
  EXPECT_TRUE(IsOpen(a));
  EXPECT_FALSE(IsOpen(b));
  DbUnlockAll();
  DbCloseAll();
  EXPECT_DB_OK();
  EXPECT_EQ(OpenListHead(), nullptr);
}

TEST_F(LifeTest, ASecondSingleUserProgramIsRefused) {
  FileSet* fs = CreateSet("ADR", 40, {{10, 0}});
  DbCloseFileSet(fs);
  // The other program starts before this one opens the set: a fork of an
  // open set would share its claim.
  auto other = [this](ChildProcess& self) {
    self.Await();
    FileSet* theirs = nullptr;
    DbOpenFileSet(theirs, Name("ADR"));
    self.Report(DbError);
    return 0;
  };
  ChildProcess refused(other), admitted(other);
  fs = OpenSet("ADR");
  ASSERT_DB_OK();
  std::int32_t error = 0;
  refused.Signal();
  ASSERT_TRUE(refused.Receive(error));
  EXPECT_EQ(error, kErrControlBusy);
  EXPECT_TRUE(std::filesystem::exists(HostPath("ADR.DIA")));
  DbCloseFileSet(fs);
  admitted.Signal();
  ASSERT_TRUE(admitted.Receive(error));
  EXPECT_EQ(error, 0);
}

TEST_F(LifeTest, StartupTakesTheNetworkKindFromTheEnvironment) {
  struct Case {
    const char* value;
    int kind;
  } cases[] = {{nullptr, 2}, {"2", 2}, {"0", 0}, {"", 2}, {"two", 2}, {"7", 7}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("QBX_NETKIND", c.value, 1);
    } else {
      unsetenv("QBX_NETKIND");
    }
    DbStartup();
    EXPECT_EQ(DbNetKind(), c.kind) << (c.value ? c.value : "unset");
    EXPECT_EQ(Station, -1);
  }
  unsetenv("QBX_NETKIND");
  // A kind this engine does not offer, and the shared kind without a
  // station number, cannot start.
  Settings.networkKind = 7;
  EXPECT_FALSE(DbNetStart(true));
  EXPECT_DB_ERROR(kErrNetStart);
  Settings.networkKind = 2;
  EXPECT_FALSE(DbNetStart(true));
  EXPECT_DB_ERROR(kErrNetStart);
  EXPECT_EQ(Station, -1);
  EXPECT_TRUE(DbNetStart(false));
  EXPECT_EQ(Station, 0);
  EXPECT_EQ(DbNetKind(), 0);
}

}  // namespace
}  // namespace isam::testing
