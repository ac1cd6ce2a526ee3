// Damaged files: the engine reports them by number and never reads past a
// buffer, overflows a count or loops without end.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/file_names.h"
#include "isam/file_set_raw.h"
#include "isam/index_check.h"
#include "isam/index_file.h"

namespace isam::testing {
namespace {

using namespace isam::plain;
using Bytes = std::vector<std::uint8_t>;

// Stores v least significant byte first, so 9 becomes 09 00 00 00. The cast to unsigned makes
// negative values shift as their bit pattern, and at() throws when a patch would land outside the
// file's bytes.
void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
std::int32_t GetI32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(b.at(at + i)) << (8 * i);
  return std::int32_t(v);
}

// An entry takes 17 bytes: record number 4, child page 4, key length 1, key text 8. 62 of them
// follow a 6 byte start (count 2, leftmost child 4), which gives 1060. Page n begins at n * kPage,
// with the header in slot 0.
constexpr std::size_t kPage = (8 + 9) * 62 + 6;  // key length 8
// The data file's header fills bytes 0 to 20 of slot 0, so this record length just holds it.
constexpr std::size_t kRecord = 21;
// Header fields: data file and index (file_header.h).
constexpr std::size_t kFreeHead = 0, kFreeCount = 4, kHighest = 8, kLength = 12, kKeys = 16;
constexpr std::size_t kRoot = 16, kEntries = 22;

// Four digits for i from 1 to 200 (K1001 to K1200) make text order the same as number order. The
// tests rely on Key(1) being the smallest key and on "K0" and "A..." sorting before it.
std::string Key(int i) {
  return "K" + std::to_string(1000 + i);
}

class DamagedTest : public EngineTest {
 protected:
  // A closed set of 200 records and one index of key length 8, a root over
  // leaves; keys 121..200 were deleted again (freeing pages) and records 3
  // and 5 too (the data file's free chain is 5, 3).
  void SetUp() override {
    EngineTest::SetUp();
    FileSet* fs = Create("BAD", kRecord, {{8, 0}});
    ASSERT_NE(fs, nullptr);
    char rec[kRecord] = {};
    for (int i = 1; i <= 200; ++i) {
      std::int32_t r = 0;
      // A new set hands out slots 1 to 200 in order, so record i carries Key(i). The deletes below
      // rely on that when they pass i as the record number.
      AddRecord(fs, r, rec);
      AddKey(fs, 1, r, Key(i));
      ASSERT_DB_OK();
    }
    for (int i = 121; i <= 200; ++i) {
      DeleteKey(fs, 1, i, Key(i));
      ASSERT_DB_OK();
    }
    // The order matters: the slot freed last becomes the head, so the header points to 5, slot 5
    // links to 3, and slot 3 ends the chain. The cases below patch exactly these places.
    DeleteRecord(fs, 3);
    DeleteRecord(fs, 5);
    ASSERT_DB_OK();
    // The root has to be taken here, because the close sets fs to null.
    root_ = fs->desc[1].root;
    ASSERT_GE(fs->desc[1].freeCount, 2);  // free pages for the chain cases
    CloseFileSetRaw(fs);
    ASSERT_DB_OK();
  }
  // Returns null when the open refuses the set, and leaves DbOk and DbError as the open set them
  // for the caller to check.
  FileSet* OpenBad(std::int32_t recordLength = 0) {
    FileSet* fs = nullptr;
    OpenFileSetRaw(fs, Name("BAD"), Name("BAD"), false, recordLength);
    return fs;
  }
  void Patch(const char* file, std::size_t at, std::int32_t v) {
    Bytes b = ReadHost(file);
    PutI32(b, at, v);
    WriteHost(file, b);
  }
  std::int32_t root_ = 0;
};

// Damage the open refuses, before anything reads a page or a record.
TEST_F(DamagedTest, HeadersThatNoFileHasAreRefusedAtOpen) {
  struct Case {
    const char* what;
    std::function<void(Bytes& dat, Bytes& ix)> damage;
    std::int32_t recordLength;  // the caller's, 0 for none
    int error;
  } cases[] = {
      {"page size of no key length", [](Bytes&, Bytes& ix) { PutI32(ix, 12, kPage + 1); }, 0,
       kErrStoredPageSize},
      {"page size of key length 51", [](Bytes&, Bytes& ix) { PutI32(ix, 12, 6 + 62 * 60); }, 0,
       kErrStoredPageSize},
      {"more than 100 keys", [](Bytes& dat, Bytes&) { PutI32(dat, kKeys, 101); }, 0,
       kErrStoredKeyCount},
      {"record length below 21", [](Bytes& dat, Bytes&) { PutI32(dat, kLength, 0); }, 0,
       kErrSetNotUsable},
      {"record length above the caller's",
       [](Bytes& dat, Bytes&) {
         // The undamaged file is 201 slots of 21 bytes, 4221 in all. With slots of 42 bytes, a
         // highest slot of 99 needs 100 * 42 = 4200, which still fits, so the differing length is
         // what gets reported and not a file that is too short.
         PutI32(dat, kLength, 2 * kRecord);
         PutI32(dat, kHighest, 99);  // the file still holds every slot
       },
       kRecord, kErrRecordLengthDiffers},
      {"record length below the caller's", [](Bytes&, Bytes&) {}, kRecord + 1,
       kErrRecordLengthDiffers},
      {"data header count past the file", [](Bytes& dat, Bytes&) { PutI32(dat, kHighest, 1000); },
       0, kErrSetNotUsable},
      {"index header count past the file",
       [](Bytes&, Bytes& ix) { PutI32(ix, kHighest, GetI32(ix, kHighest) + 1); }, 0,
       kErrSetNotUsable},
      {"truncated index", [this](Bytes&, Bytes& ix) { ix.resize(root_ * kPage); }, 0,
       kErrSetNotUsable},
      {"root past the highest page", [](Bytes&, Bytes& ix) { PutI32(ix, kRoot, 999); }, 0,
       kErrSetNotUsable},
      {"negative root", [](Bytes&, Bytes& ix) { PutI32(ix, kRoot, -1); }, 0, kErrSetNotUsable},
      {"free head 0, the header slot", [](Bytes& dat, Bytes&) { PutI32(dat, kFreeHead, 0); }, 0,
       kErrSetNotUsable},
      {"free head with no free count", [](Bytes& dat, Bytes&) { PutI32(dat, kFreeCount, 0); }, 0,
       kErrSetNotUsable},
      // Values whose arithmetic would overflow.
      {"highest slot INT32_MAX", [](Bytes& dat, Bytes&) { PutI32(dat, kHighest, INT32_MAX); }, 0,
       kErrSetNotUsable},
      {"free count INT32_MIN", [](Bytes& dat, Bytes&) { PutI32(dat, kFreeCount, INT32_MIN); }, 0,
       kErrSetNotUsable},
      {"record length INT32_MAX", [](Bytes& dat, Bytes&) { PutI32(dat, kLength, INT32_MAX); }, 0,
       kErrSetNotUsable},
      {"negative highest page", [](Bytes&, Bytes& ix) { PutI32(ix, kHighest, -1); }, 0,
       kErrSetNotUsable},
      {"index free count past the pages",
       [](Bytes&, Bytes& ix) { PutI32(ix, kFreeCount, GetI32(ix, kHighest) + 1); }, 0,
       kErrSetNotUsable},
      {"entry count INT32_MAX", [](Bytes&, Bytes& ix) { PutI32(ix, kEntries, INT32_MAX); }, 0,
       kErrSetNotUsable},
      {"negative entry count", [](Bytes&, Bytes& ix) { PutI32(ix, kEntries, INT32_MIN); }, 0,
       kErrSetNotUsable},
  };
  // Every case starts from these undamaged bytes and rewrites both files, so damage from one case
  // cannot carry over into the next.
  const Bytes dat = ReadHost("BAD.DAT"), ix = ReadHost("BAD.IX");
  for (const Case& c : cases) {
    Bytes d = dat, i = ix;
    c.damage(d, i);
    WriteHost("BAD.DAT", d);
    WriteHost("BAD.IX", i);
    FileSet* fs = OpenBad(c.recordLength);
    EXPECT_DB_ERROR(c.error) << c.what;
    EXPECT_EQ(fs, nullptr) << c.what;
  }
  WriteHost("BAD.DAT", dat);
  WriteHost("BAD.IX", ix);
  // The restored files open with the same record length, which shows that the refusals above came
  // from the damage and that a failed open does not block a later one.
  EXPECT_NE(OpenBad(kRecord), nullptr);
  EXPECT_DB_OK();
}

// The order of removal tells the two errors apart: a data file without its index is an unusable
// set, while a set whose data file is gone too is simply not found.
TEST_F(DamagedTest, MissingIndexFileMakesTheSetUnusable) {
  (void)std::remove(HostPath("BAD.IX").c_str());
  EXPECT_EQ(OpenBad(), nullptr);
  EXPECT_DB_ERROR(kErrSetNotUsable);
  (void)std::remove(HostPath("BAD.DAT").c_str());
  EXPECT_EQ(OpenBad(), nullptr);
  EXPECT_DB_ERROR(kErrFileNotFound);
}

// Damage inside the files that the open cannot see: the operation that
// meets it fails with its number, and a change never hands out a page or a
// slot twice.
TEST_F(DamagedTest, DamageMetByAnOperationGivesItsNumber) {
  // Inserts below the smallest key, then a scan that passes every page
  // through the pool; the first error.
  auto insertFirstKeys = [](FileSet* fs) {
    // Keys A1000 to A1499 sort before K1001, so they go down the leftmost path. At 62 entries a
    // page, 500 of them force splits there, and the new pages come off the patched free chain.
    for (int i = 0; i < 500; ++i) {
      AddKey(fs, 1, 1, "A" + std::to_string(1000 + i));
      if (!DbOk) return int(DbError);
    }
    ClearKey(fs, 1);
    std::int32_t r = 0;
    std::string k;
    // A sound index would hold 120 + 500 = 620 keys here, so 1000 steps pass the end. The bound
    // also stops a scan that goes round in a loop.
    for (int i = 0; i < 1000; ++i) {
      NextKey(fs, 1, r, k);
      // Running out of keys is the normal end and counts as 0, so a case whose damage goes
      // unnoticed fails its comparison with the expected number.
      if (!DbOk) return DbError == kErrNoNextKey ? 0 : int(DbError);
    }
    return 0;
  };
  auto find = [](FileSet* fs) {
    std::int32_t r = 0;
    // The smallest key lies in the leftmost leaf, so this search follows the root's leftmost
    // child, the field that the cases using it patch.
    FindKey(fs, 1, r, Key(1));
    return int(DbError);
  };
  auto addRecords = [](FileSet* fs) {
    char rec[kRecord] = {};
    std::int32_t first = 0, second = 0;
    AddRecord(fs, first, rec);
    // The first add must still succeed and take the head, slot 5. The value -1 marks a failure
    // that came too early, so it cannot pass for the expected one on the second add.
    if (!DbOk || first != 5) return -1;
    AddRecord(fs, second, rec);
    return int(DbError);
  };
  struct Case {
    const char* what;
    std::function<void(Bytes& dat, Bytes& ix, std::int32_t root, std::int32_t freePage)> damage;
    std::function<int(FileSet*)> operation;
    int error;
  } cases[] = {
      {"child on the free chain, split there",
       [](Bytes&, Bytes& ix, std::int32_t root, std::int32_t freePage) {
         // The leftmost child follows the 2 byte count, hence + 2. The page is now both in the
         // tree and first on the free chain, so a split could be handed the very page it is
         // splitting.
         PutI32(ix, root * kPage + 2, freePage);
       },
       insertFirstKeys, kErrDamaged},
      {"root on the free chain",
       [](Bytes&, Bytes& ix, std::int32_t root, std::int32_t freePage) {
         PutI32(ix, freePage * kPage, root);  // the chain leads on to the root
         PutI32(ix, kFreeCount, GetI32(ix, kFreeCount) + 1);
       },
       insertFirstKeys, kErrDamaged},
      {"inner page with count 0",
       [](Bytes&, Bytes& ix, std::int32_t root, std::int32_t) {
         // Clears the two count bytes and leaves the leftmost child in place, so the page still
         // leads downwards but has no entry of its own.
         ix.at(root * kPage) = 0;
         ix.at(root * kPage + 1) = 0;
       },
       insertFirstKeys, kErrDamaged},
      {"inner page with count 0, delete",
       [](Bytes&, Bytes& ix, std::int32_t root, std::int32_t) {
         ix.at(root * kPage) = 0;
         ix.at(root * kPage + 1) = 0;
       },
       [](FileSet* fs) {
         DeleteKey(fs, 1, 1, Key(1));
         return int(DbError);
       },
       kErrDamaged},
      {"child outside the index",
       [](Bytes&, Bytes& ix, std::int32_t root, std::int32_t) {
         // One past the highest page is the smallest page number that the index does not have.
         PutI32(ix, root * kPage + 2, GetI32(ix, kHighest) + 1);
       },
       find, kErrDamaged},
      {"page loop",
       [](Bytes&, Bytes& ix, std::int32_t root, std::int32_t) {
         PutI32(ix, root * kPage + 2, root);
       },
       find, kErrDamaged},
      {"data free chain that loops",
       [](Bytes& dat, Bytes&, std::int32_t, std::int32_t) { PutI32(dat, 3 * kRecord, 5); },
       addRecords, kErrDamaged},
      {"data free chain shorter than its count",
       [](Bytes& dat, Bytes&, std::int32_t, std::int32_t) { PutI32(dat, kFreeCount, 3); },
       [](FileSet* fs) {
         char rec[kRecord] = {};
         std::int32_t r = 0;
         // The chain holds slots 5 and 3 but the header promises three. The loop stops at the
         // first failing add, so a later call cannot replace its error number.
         for (int i = 0; i < 3 && DbOk; ++i) AddRecord(fs, r, rec);
         return int(DbError);
       },
       kErrDamaged},
  };
  const Bytes dat = ReadHost("BAD.DAT"), ix = ReadHost("BAD.IX");
  // Read from the undamaged header. SetUp has checked that at least two pages are free, so this is
  // a real page and not the end of the chain.
  const std::int32_t freePage = GetI32(ix, kFreeHead);
  for (const Case& c : cases) {
    Bytes d = dat, i = ix;
    c.damage(d, i, root_, freePage);
    WriteHost("BAD.DAT", d);
    WriteHost("BAD.IX", i);
    // A new pool for each case keeps no page of the case before, and with 8 buffers the long
    // insert and scan have to push pages out and read them back.
    UsePool(8);
    FileSet* fs = OpenBad();
    // The damage must get past the open, or the operation would be run on a null set.
    ASSERT_DB_OK() << c.what;
    EXPECT_EQ(c.operation(fs), c.error) << c.what;
    // Whether the close succeeds is left open after damage, but it must release the set and null
    // the pointer so the next case can rewrite the files.
    CloseFileSetRaw(fs);
    EXPECT_EQ(fs, nullptr) << c.what;
  }
}

TEST_F(DamagedTest, PageWithTooManyEntriesIsRefusedNotOverrun) {
  // The bytes written are FF 7F 00 00, so the page claims 32767 entries where 62 fit, and the low
  // half of its leftmost child becomes 0.
  Patch("BAD.IX", root_ * kPage, 0x7FFF);  // count 0xFFFF with the leftmost's low byte
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  FindKey(fs, 1, r, Key(100));
  EXPECT_DB_ERROR(kErrDamaged);
  AddKey(fs, 1, 1, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  EXPECT_FALSE(CheckIndex(fs, 1).empty());
}

TEST_F(DamagedTest, KeyLongerThanItsIndexIsRefused) {
  Bytes ix = ReadHost("BAD.IX");
  // The length byte follows the 6 byte page start and the entry's two 4 byte numbers, at offset
  // 14. 9 is the first length too long for an index of 8.
  ix.at(root_ * kPage + 6 + 8) = 9;  // first entry's key length byte
  WriteHost("BAD.IX", ix);
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  std::string k;
  ClearKey(fs, 1);
  // The damaged entry is in the root, not in the leaf with the smallest key. The step still meets
  // it, because the way down to that leaf passes through the root.
  NextKey(fs, 1, r, k);
  EXPECT_DB_ERROR(kErrDamaged);
}

TEST_F(DamagedTest, ChildPointingBackUpEndsInsteadOfLooping) {
  // The root's leftmost child is made the root itself.
  Patch("BAD.IX", root_ * kPage + 2, root_);
  FileSet* fs = OpenBad();
  ASSERT_DB_OK();
  std::int32_t r = 0;
  std::string k;
  ClearKey(fs, 1);
  NextKey(fs, 1, r, k);
  EXPECT_DB_ERROR(kErrDamaged);
  AddKey(fs, 1, 1, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  DeleteKey(fs, 1, 1, "K0");
  EXPECT_DB_ERROR(kErrDamaged);
  auto report = CheckIndex(fs, 1);
  ASSERT_FALSE(report.empty());
  // The check has already counted the root when it finds it again as its own leftmost child, so
  // with root 3 the report would open with "2nd reference to page 3".
  EXPECT_EQ(report.front(), "2nd reference to page " + std::to_string(root_));
}

}  // namespace
}  // namespace isam::testing
