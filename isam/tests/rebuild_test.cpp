// The rebuild: live records copied and renumbered, indexes built afresh,
// duplicates reported and removed, a backup left by an interrupted rebuild
// taken up again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "isam/index_check.h"
#include "lock_fixture.h"
#include "platform/exit_chain.h"

namespace isam::testing {
namespace {

// Mark, name and code take 34 bytes and the last 6 stay zero. The set is created and rebuilt with
// this same length, which is also the size of a slot in the data file.
constexpr std::int32_t kLength = 40;

// Bytes 0-3 live mark, 4-23 name, 24-33 code.
std::vector<std::uint8_t> Record(const std::string& name, const std::string& code) {
  // The zero fill matters: a text shorter than its field ends at a zero byte, which is where Field
  // stops reading. Longer texts are cut to the field's width.
  std::vector<std::uint8_t> r(kLength, 0);
  std::memcpy(r.data() + 4, name.data(), std::min<std::size_t>(name.size(), 20));
  std::memcpy(r.data() + 24, code.data(), std::min<std::size_t>(code.size(), 10));
  return r;
}

// A text that fills its field has no zero after it, so the width bounds the read.
std::string Field(const void* record, int at, int width) {
  const char* p = static_cast<const char*>(record) + at;
  return std::string(p, strnlen(p, width));
}

// Key 1 the name (duplicates allowed), key 2 the code (none).
std::string BuildKey(const void* record, int keyNo) {
  return keyNo == 1 ? Field(record, 4, 20) : Field(record, 24, 10);
}

// Stricter than the keys MakeSet creates the set with: there key 2 takes duplicates, here it does
// not. This lets a test store two records with one code and have the rebuild find them.
const KeyTable kKeys = MakeKeys({{20, 1}, {10, 0}});

// The tests work on one set, ADR, which MakeSet leaves closed so that Rebuild can have it to
// itself. Rebuild leaves its outcome in DbOk and DbError, to be checked before OpenRebuilt.
class RebuildTest : public LockTest {
 protected:
  // A set holding these records, each with both keys; the records at the
  // given numbers deleted afterwards.
  void MakeSet(const std::vector<std::vector<std::uint8_t>>& records,
               std::initializer_list<int> deleted = {}) {
    FileSet* fs = nullptr;
    DbCreateFileSet(fs, Name("ADR"), kLength, 2, MakeKeys({{20, 1}, {10, 1}}));
    ASSERT_DB_OK();
    DbLockAll();
    for (const auto& r : records) {
      std::int32_t n = 0;
      DbAddRecord(fs, n, r.data());
      DbAddKey(fs, 1, n, BuildKey(r.data(), 1));
      DbAddKey(fs, 2, n, BuildKey(r.data(), 2));
    }
    // Only the record goes; its two keys stay behind in the indexes. A rebuild must therefore take
    // its keys from the live records, not from the old indexes.
    for (int n : deleted) DbDeleteRecord(fs, n);
    DbUnlockAll();
    ASSERT_DB_OK();
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
  }

  void Rebuild() { RebuildFileSet(Name("ADR"), kLength, 2, kKeys, BuildKey); }

  // The rebuilt set, open, with both indexes sound.
  FileSet* OpenRebuilt() {
    FileSet* fs = OpenSet("ADR");
    EXPECT_DB_OK();
    if (!fs) return nullptr;
    for (int k = 1; k <= 2; ++k) {
      auto report = CheckIndex(fs, k);
      // The message is evaluated only when the check fails, so front() is not called on an empty
      // report.
      EXPECT_TRUE(report.empty()) << "key " << k << ": " << report.front();
    }
    auto data = CheckDataFile(fs);
    EXPECT_TRUE(data.empty()) << data.front();
    return fs;
  }

  // Gives the names read from the records, even when walking key 2, so an index entry that leads
  // to the wrong record shows up. The walk ends at the first call that fails, whether at the end
  // of the index or by an error; an error thus shows as a list too short.
  std::vector<std::string> NamesInKeyOrder(FileSet* fs, int keyNo) {
    std::vector<std::string> names;
    std::int32_t n = 0;
    std::string key;
    DbClearKey(fs, keyNo);
    for (DbNextKey(fs, keyNo, n, key); DbOk; DbNextKey(fs, keyNo, n, key)) {
      std::vector<std::uint8_t> r(kLength);
      DbGetRecord(fs, n, r.data());
      names.push_back(Field(r.data(), 4, 20));
    }
    return names;
  }

  bool Exists(const char* file) const { return std::filesystem::exists(HostPath(file)); }
};

TEST_F(RebuildTest, DeletedSlotsGoAndRecordsAreNumberedAfresh) {
  // Numbers start at 1, so deleting 2 and 5 takes out N1 and N4.
  MakeSet({Record("N0", "C0"), Record("N1", "C1"), Record("N2", "C2"), Record("N3", "C3"),
           Record("N4", "C4"), Record("N5", "C5")},
          {2, 5});
  Rebuild();
  ASSERT_DB_OK();
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(DbUsedRecords(fs), 4);
  // Four records and slot 0 in front of them.
  EXPECT_EQ(DbFileLength(fs), 5);
  EXPECT_EQ(fs->desc[0].freeHead, -1);
  EXPECT_EQ(fs->desc[0].freeCount, 0);
  std::vector<std::uint8_t> r(kLength);
  const char* expected[] = {"N0", "N2", "N3", "N5"};
  for (int n = 1; n <= 4; ++n) {
    DbGetRecord(fs, n, r.data());
    EXPECT_EQ(Field(r.data(), 4, 20), expected[n - 1]);
    // Each code must lead to the new number: N2 was record 3 and is now 2, so an entry kept from
    // the old index would fail here.
    std::int32_t found = 0;
    DbFindKey(fs, 2, found, Field(r.data(), 24, 10));
    EXPECT_EQ(found, n);
  }
  EXPECT_EQ(NamesInKeyOrder(fs, 1), (std::vector<std::string>{"N0", "N2", "N3", "N5"}));
  EXPECT_FALSE(Exists("ADR.SAV"));
  EXPECT_FALSE(Exists("ADR.MSG"));
}

TEST_F(RebuildTest, ASlotWhoseBytesNeverReachedTheDiskDoesNotComeBack) {
  // A power cut during an add leaves the data file one slot longer, the
  // slot all zero bytes: no record was ever stored there.
  MakeSet({Record("N0", "C0"), Record("N1", "C1")});
  std::filesystem::resize_file(HostPath("ADR.DAT"),
                               std::filesystem::file_size(HostPath("ADR.DAT")) + kLength);
  Rebuild();
  ASSERT_DB_OK();
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(DbUsedRecords(fs), 2);
  EXPECT_EQ(NamesInKeyOrder(fs, 1), (std::vector<std::string>{"N0", "N1"}));
}

TEST_F(RebuildTest, ADuplicateIsReportedAndTakenOutOfEveryIndex) {
  const auto gamma = Record("GAMMA", "C1");
  MakeSet({Record("ALPHA", "C1"), Record("BETA", "C2"), gamma, Record("DELTA", "C2")});
  Rebuild();
  ASSERT_DB_OK();
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  // GAMMA repeats the code of ALPHA, and DELTA that of BETA. The first record with a code stays;
  // the later one loses its data record and also its entry in key 1, where its name was no
  // duplicate.
  EXPECT_EQ(DbUsedRecords(fs), 2);
  EXPECT_EQ(NamesInKeyOrder(fs, 1), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_EQ(NamesInKeyOrder(fs, 2), (std::vector<std::string>{"ALPHA", "BETA"}));

  std::string report;
  for (auto [rec, code] : {std::pair{gamma, "C1"}, {Record("DELTA", "C2"), "C2"}}) {
    report += std::string("Key ") + code + "\r\nwith the number 2 duplicate!\r\n" +
              "Data record - Dump follows\r\n\r\n";
    // Appended as a range because the dump is all 40 bytes of the record, zeros included;
    // appending it as a C string would stop at the first zero.
    report.append(rec.begin(), rec.end());
    report += "\r\n";
  }
  const auto msg = ReadHost("ADR.MSG");
  EXPECT_EQ(std::string(msg.begin(), msg.end()), report);
}

TEST_F(RebuildTest, AnEmptyDataFileGivesAnEmptySet) {
  MakeSet({});
  Rebuild();
  ASSERT_DB_OK();
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(DbUsedRecords(fs), 0);
  EXPECT_EQ(fs->desc[1].root, 0);
  // Slot 0 remains even without records.
  EXPECT_EQ(ReadHost("ADR.DAT").size(), std::size_t(kLength));
}

TEST_F(RebuildTest, ABackupLeftByAnInterruptedRebuildIsTheSource) {
  MakeSet({Record("A", "1"), Record("B", "2"), Record("C", "3")});
  // Interrupted while copying: the data in the backup, a partial data file
  // with its dirty byte 1.
  std::filesystem::rename(HostPath("ADR.DAT"), HostPath("ADR.SAV"));
  // Read from the backup, as the data file has just been moved there. Two slots are kept, slot 0
  // and the first record, as if the copy had stopped after one of three.
  auto partial = ReadHost("ADR.SAV");
  partial.resize(2 * kLength);
  partial[20] = 1;
  WriteHost("ADR.DAT", partial);
  EXPECT_EQ(OpenSet("ADR"), nullptr);
  EXPECT_EQ(DbError, kErrSetNotUsable);

  // Static, so that the lambda below can reach it without a capture; cleared because it would keep
  // its values if the test ran again in the same process.
  static std::vector<std::int32_t> progress;
  progress.clear();
  Settings.rebuildProgress = [](int keyNo, std::int32_t count, std::int32_t written, const void*,
                                std::uint32_t length) {
    // Packs the three numbers into one: key 2, third record, three written gives 20303. Key number
    // 0 is the copy phase.
    progress.push_back(keyNo * 10000 + count * 100 + written);
    EXPECT_EQ(length, std::uint32_t(kLength));
  };
  Rebuild();
  ASSERT_DB_OK();
  // Three slots copied, then three records for each key.
  EXPECT_EQ(progress,
            (std::vector<std::int32_t>{101, 202, 303, 10101, 10202, 10303, 20101, 20202, 20303}));
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(NamesInKeyOrder(fs, 1), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(Exists("ADR.SAV"));
}

TEST_F(RebuildTest, ABackupWithoutADataFileIsARebuildThatDidNotEnd) {
  MakeSet({Record("A", "1"), Record("B", "2")});
  // Killed between the move to the backup and the new data file.
  std::filesystem::rename(HostPath("ADR.DAT"), HostPath("ADR.SAV"));
  EXPECT_EQ(OpenSet("ADR"), nullptr);
  EXPECT_DB_ERROR(kErrSetNotUsable);
  FileSet* plainSet = nullptr;
  // The raw open must refuse the set as well, not just the ordinary one.
  OpenFileSetRaw(plainSet, Name("ADR"), Name("ADR"), false);
  EXPECT_DB_ERROR(kErrSetNotUsable);
  Rebuild();
  ASSERT_DB_OK();
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(NamesInKeyOrder(fs, 1), (std::vector<std::string>{"A", "B"}));
}

// A rebuild that ends in its key phase, by a kill or by a fault in the
// caller's key builder (whose exit procedures close the half-built set),
// leaves a set that the open refuses as unfinished, and the next rebuild
// restores it.
TEST_F(RebuildTest, ARebuildEndedWhileItBuildsTheIndexesIsRefusedAndRebuiltAgain) {
  MakeSet({Record("A", "1"), Record("B", "2"), Record("C", "3")});
  struct Case {
    const char* what;
    int status;
    std::function<void()> rebuild;
  } cases[] = {
      {"killed", 128 + SIGKILL,
       [this] {
         Settings.rebuildProgress = [](int keyNo, std::int32_t count, std::int32_t, const void*,
                                       std::uint32_t) {
           if (keyNo == 1 && count == 2) (void)std::raise(SIGKILL);
         };
         Rebuild();
       }},
      {"a fault in the key builder", 216,
       [this] {
         platform::ResetExitChain();
         platform::SetTerminator([](int code) { ::_exit(code); });  // no report on stderr
         DbStartup();
         RebuildFileSet(Name("ADR"), kLength, 2, kKeys, [](const void* r, int k) {
           if (k == 2 && Field(r, 4, 20) == "B") platform::RunError(216);
           return BuildKey(r, k);
         });
       }},
  };
  for (const Case& c : cases) {
    ChildProcess child([&](ChildProcess&) {
      c.rebuild();
      return 0;
    });
    EXPECT_EQ(child.Wait(), c.status) << c.what;
    EXPECT_EQ(OpenSet("ADR"), nullptr) << c.what;
    EXPECT_DB_ERROR(kErrSetNotUsable) << c.what;
    Rebuild();
    ASSERT_DB_OK() << c.what;
    FileSet* fs = OpenRebuilt();
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(NamesInKeyOrder(fs, 2), (std::vector<std::string>{"A", "B", "C"})) << c.what;
    DbCloseFileSet(fs);
  }
}

TEST_F(RebuildTest, FailuresLeaveTheDataWhereItCanBeRebuiltFrom) {
  MakeSet({Record("A", "1"), Record("B", "2")});
  const auto dat = ReadHost("ADR.DAT");

  // This length and the key length of 51 below are refused before anything is moved: the data file
  // stays the same byte for byte and no backup appears.
  DbRebuildFileSet(Name("ADR"), 70000, 2, kKeys, kLength, BuildKey, nullptr);
  EXPECT_DB_ERROR(kErrRebuildRecordLength);
  KeyTable badKeys = MakeKeys({{20, 1}, {51, 0}});
  RebuildFileSet(Name("ADR"), kLength, 2, badKeys, BuildKey);
  EXPECT_DB_ERROR(kErrKeyLength);
  EXPECT_EQ(ReadHost("ADR.DAT"), dat);
  EXPECT_FALSE(Exists("ADR.SAV"));

  // A key longer than its index takes ends the rebuild; the set stays
  // marked unfinished with its records, and a second rebuild mends it.
  RebuildFileSet(Name("ADR"), kLength, 2, kKeys,
                 [](const void* r, int k) { return BuildKey(r, k) + std::string(20, 'x'); });
  // The key for A comes to 21 characters, one more than key 1 takes.
  EXPECT_DB_ERROR(kErrKeyTooLong);
  EXPECT_EQ(OpenSet("ADR"), nullptr);
  EXPECT_EQ(DbError, kErrSetNotUsable);
  Rebuild();
  ASSERT_DB_OK();
  FileSet* fs = OpenRebuilt();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(NamesInKeyOrder(fs, 1), (std::vector<std::string>{"A", "B"}));
  DbCloseFileSet(fs);

  // Nothing to move and no backup.
  std::filesystem::remove(HostPath("ADR.DAT"));
  Rebuild();
  EXPECT_DB_ERROR(kErrBackupMove);
  EXPECT_EQ(DbErrorClass(), 1);
}

TEST_F(RebuildTest, ASetInUseIsNotRebuilt) {
  MakeSet({Record("A", "1")});
  const auto dat = ReadHost("ADR.DAT");
  ChildProcess user([this](ChildProcess& self) {
    FileSet* fs = nullptr;
    DbOpenFileSet(fs, Name("ADR"));
    // Signalled even if the open failed, so the test does not hang; the exit status tells of the
    // failure. The child then keeps the set open until the test has tried its rebuild.
    self.Signal();
    self.Await();
    return DbOk ? 0 : 1;
  });
  ASSERT_TRUE(user.Await());
  Rebuild();
  EXPECT_DB_ERROR(kErrControlBusy);
  EXPECT_EQ(ReadHost("ADR.DAT"), dat);
  EXPECT_FALSE(Exists("ADR.SAV"));
  // Must come before the Wait, since the child ends only after this signal.
  user.Signal();
  EXPECT_EQ(user.Wait(), 0);
}

}  // namespace
}  // namespace isam::testing
