/*
 * Drives the index calls of isam::plain on a fresh set with two keys, the first refusing equal
 * keys and the second ordering them by record number. The tests add and delete entries directly,
 * using record numbers the fixture has already filled, and then compare page counts, walk results
 * and error codes. CheckIndex serves as the judge of the whole tree after each change of shape.
 * Find, search, next, previous and clear share one current position per key, so the order of calls
 * within a test is part of what it tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/index_check.h"
#include "isam/index_file.h"
#include "isam/key_compare.h"
#include "isam/page_pool.h"

namespace isam::testing {
namespace {

using namespace isam::plain;

// Zero padding makes byte order equal numeric order: K(9) is K00009 and sorts before K(10),
// K00010. This holds for 0 to 99999, and the six characters fit the key length of 10.
std::string K(int i) {
  char buf[16];
  (void)std::snprintf(buf, sizeof buf, "K%05d", i);
  return buf;
}

class BTreeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs_ = Create("TREE", 40, {{10, 0}, {10, 1}});
    ASSERT_NE(fs_, nullptr);
    // Records for the entries to point at, as the checker wants them live.
    char record[40] = {};
    // The highest record number a test uses is 6000, in MinimumPoolCarriesADeepTree; a test that
    // goes higher needs more records here.
    for (int i = 1; i <= 6000; ++i) {
      std::int32_t r = 0;
      AddRecord(fs_, r, record);
      ASSERT_DB_OK();
    }
  }
  void ExpectSound(int keyNo = 1) {
    auto report = CheckIndex(fs_, keyNo);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty report.
    EXPECT_TRUE(report.empty()) << report.front();
  }
  // The tree's pages level by level, as their entry counts.
  std::vector<std::vector<int>> Shape(int keyNo) {
    std::vector<std::vector<int>> levels;
    std::vector<std::int32_t> pages{fs_->desc[keyNo].root};
    // An empty tree has root 0 and gives no levels. Below the leaves next stays empty, which ends
    // the loop.
    while (!pages.empty() && pages[0] != 0) {
      std::vector<int> counts;
      std::vector<std::int32_t> next;
      for (std::int32_t p : pages) {
        PageBuffer* b = FetchPage(fs_, keyNo, p);
        EXPECT_NE(b, nullptr);
        if (!b) return levels;
        PageImage img = b->image();
        counts.push_back(img.count);
        if (img.leftmost != 0) {
          // A page with n entries has n + 1 children, hence the inclusive bound: a root with one
          // entry leads to two leaves.
          for (int i = 0; i <= img.count; ++i) next.push_back(img.ChildAt(i));
        }
      }
      levels.push_back(counts);
      pages = next;
    }
    return levels;
  }
  // Clears and then moves the key's current position, so a test cannot go on from an earlier find
  // after calling this. Ending on any error but kErrNoNextKey counts as a failure.
  std::vector<std::int32_t> Walk(int keyNo) {
    std::vector<std::int32_t> recs;
    ClearKey(fs_, keyNo);
    std::int32_t r = 0;
    std::string k;
    for (;;) {
      NextKey(fs_, keyNo, r, k);
      if (!DbOk) break;
      recs.push_back(r);
    }
    EXPECT_EQ(DbError, kErrNoNextKey);
    return recs;
  }
  FileSet* fs_ = nullptr;
};

TEST(KeyOrder, BytesDecideThenLengthThenRecordNumber) {
  struct {
    const char* a;
    int aRec;
    const char* b;
    int bRec;
    bool useRec;
    int expected;
  } cases[] = {
      {"ab", 1, "abc", 1, false, -1},
      {"B", 1, "a", 1, false, -1},
      {"\xE9", 1, "z", 1, false, 1},
      {"K", 5, "K", 3, true, 1},
      {"K", 5, "K", 3, false, 0},
      {"K", 3, "K", 3, true, 0},
      {"", 1, "", 2, true, -1},
      // Keys longer than eight bytes: the first differing byte decides
      // wherever it lies, unsigned, before any later byte.
      {"ABCDEFGz", 1, "ABCDEFHa", 1, false, -1},
      {"ABCDEFGH\xE9", 1, "ABCDEFGHz", 1, false, 1},
      {"NORTH TRADING LTD", 1, "NORTH TRADING LTE", 1, false, -1},
      {"\xC0ZZZZZZZ", 1, "\x7FZZZZZZZ", 1, false, 1},
      {"NORTH TRADING", 1, "NORTH TRADING LTD", 1, false, -1},
      {"NORTH TRADING LTD", 7, "NORTH TRADING LTD", 9, true, -1},
  };
  for (const auto& c : cases) {
    // The results are compared exactly, so CompareKeys has to return -1, 0 or 1, not just a value
    // of the right sign.
    EXPECT_EQ(CompareKeys(c.a, c.aRec, c.b, c.bRec, c.useRec), c.expected) << c.a << " " << c.b;
  }
}

TEST_F(BTreeTest, DuplicatesOrderedByRecordNumber) {
  AddKey(fs_, 2, 5, "K");
  ASSERT_DB_OK();
  AddKey(fs_, 2, 3, "K");
  ASSERT_DB_OK();
  AddKey(fs_, 2, 5, "K");
  EXPECT_DB_ERROR(kErrKeyExists);
  EXPECT_EQ(Walk(2), (std::vector<std::int32_t>{3, 5}));
  std::int32_t r = 0;
  FindKey(fs_, 2, r, "K");
  ASSERT_DB_OK();
  EXPECT_EQ(r, 3);
  FindKey(fs_, 2, r, "J");
  EXPECT_DB_ERROR(kErrKeyNotFound);
  // The refused third add must not have been counted.
  EXPECT_EQ(fs_->desc[2].entryCount, 2);
}

TEST_F(BTreeTest, WithoutDuplicatesTheKeyAloneDecides) {
  AddKey(fs_, 1, 5, "K");
  ASSERT_DB_OK();
  AddKey(fs_, 1, 7, "K");
  EXPECT_DB_ERROR(kErrKeyExists);
  std::int32_t r = 0;
  FindKey(fs_, 1, r, "K");
  ASSERT_DB_OK();
  EXPECT_EQ(r, 5);
  // The entry was added with record 5, yet deleting it with 7 succeeds: without duplicates the
  // record number is not compared.
  DeleteKey(fs_, 1, 7, "K");
  ASSERT_DB_OK();
  DeleteKey(fs_, 1, 7, "K");
  EXPECT_DB_ERROR(kErrDeleteKeyNotFound);
  // Deleting the last entry empties the tree, and its only page moves to the free list.
  EXPECT_EQ(fs_->desc[1].root, 0);
  EXPECT_EQ(fs_->desc[1].freeCount, 1);
}

TEST_F(BTreeTest, KeyNumbersOutsideTheSetFailFirst) {
  std::int32_t r = 0;
  std::string k;
  struct {
    int keyNo;
  } bad[] = {{0}, {3}, {-1}};
  for (auto b : bad) {
    AddKey(fs_, b.keyNo, 1, "X");
    EXPECT_DB_ERROR(kErrAddKeyNo);
    DeleteKey(fs_, b.keyNo, 1, "X");
    EXPECT_DB_ERROR(kErrDeleteKeyNo);
    FindKey(fs_, b.keyNo, r, "X");
    EXPECT_DB_ERROR(kErrFindKeyNo);
    SearchKey(fs_, b.keyNo, r, k);
    EXPECT_DB_ERROR(kErrSearchKeyNo);
    NextKey(fs_, b.keyNo, r, k);
    EXPECT_DB_ERROR(kErrNextKeyNo);
    PrevKey(fs_, b.keyNo, r, k);
    EXPECT_DB_ERROR(kErrPrevKeyNo);
    ClearKey(fs_, b.keyNo);
    EXPECT_DB_ERROR(kErrClearKeyNo);
    AllowReposition(fs_, b.keyNo);
    EXPECT_DB_ERROR(kErrAllowRepositionKeyNo);
  }
  AddKey(nullptr, 1, 1, "X");
  EXPECT_DB_ERROR(kErrInvalidHandle);
}

TEST_F(BTreeTest, KeyOfKeyLengthFitsAndOneMoreIsRefused) {
  AddKey(fs_, 1, 1, "ABCDEFGHIJ");
  ASSERT_DB_OK();
  AddKey(fs_, 1, 2, "ABCDEFGHIJK");
  EXPECT_DB_ERROR(kErrKeyTooLong);
  std::int32_t r = 0;
  // k goes in as the place to start from and comes back as the key found.
  std::string k = "A";
  SearchKey(fs_, 1, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(k, "ABCDEFGHIJ");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(fs_->desc[1].entryCount, 1);
}

TEST_F(BTreeTest, SixtyThirdInsertSplitsTheRoot) {
  for (int i = 1; i <= 62; ++i) {
    AddKey(fs_, 1, i, K(i));
    ASSERT_DB_OK();
  }
  EXPECT_EQ(Shape(1), (std::vector<std::vector<int>>{{62}}));
  // 62 entries fill a page. The 63rd leaves 31 on each side and moves the middle one up into a new
  // root.
  AddKey(fs_, 1, 63, K(63));
  ASSERT_DB_OK();
  EXPECT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {31, 31}}));
  ExpectSound();
}

TEST_F(BTreeTest, FullLeafPassesEntriesToItsRightNeighbour) {
  // Root with two leaves: 31 and 31 after the split; fill the left one to 62
  // and the right one to 40, then insert into the left one.
  for (int i = 1; i <= 63; ++i) AddKey(fs_, 1, i, K(i * 10));
  for (int i = 1; i <= 31; ++i) AddKey(fs_, 1, 1000 + i, K(i * 10 - 5));
  for (int i = 1; i <= 9; ++i) AddKey(fs_, 1, 2000 + i, K(900 + i));
  ASSERT_DB_OK();
  ASSERT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {62, 40}}));
  // The separator is K(320). The left leaf would hold 63, so 63 + 1 + 40 = 104 entries are shared
  // out: one becomes the new separator and 103 split into 52 and 51. No page is added.
  AddKey(fs_, 1, 3001, K(1));
  ASSERT_DB_OK();
  EXPECT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {52, 51}}));
  ExpectSound();
}

TEST_F(BTreeTest, LastLeafPassesEntriesToItsLeftNeighbour) {
  for (int i = 1; i <= 63; ++i) AddKey(fs_, 1, i, K(i * 10));
  for (int i = 1; i <= 31; ++i) AddKey(fs_, 1, 1000 + i, K(320 + i * 10 - 5));
  for (int i = 1; i <= 9; ++i) AddKey(fs_, 1, 2000 + i, K(i * 10 - 5));
  ASSERT_DB_OK();
  ASSERT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {40, 62}}));
  // The mirror case: 40 + 1 + 63 entries, and again one separates the leaves, leaving 51 and 52.
  AddKey(fs_, 1, 3001, K(9999));
  ASSERT_DB_OK();
  EXPECT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {51, 52}}));
  ExpectSound();
}

TEST_F(BTreeTest, DeletingFromTwoMinimalLeavesMergesThem) {
  for (int i = 1; i <= 63; ++i) AddKey(fs_, 1, i, K(i));
  ASSERT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {31, 31}}));
  const std::int32_t pagesBefore = fs_->desc[1].allocated;
  // 30 + 1 + 31 = 62 entries fit exactly into one page, so the separator comes down and the root
  // is left empty.
  DeleteKey(fs_, 1, 1, K(1));
  ASSERT_DB_OK();
  EXPECT_EQ(Shape(1), (std::vector<std::vector<int>>{{62}}));
  EXPECT_EQ(fs_->desc[1].freeCount, 2);  // the right leaf and the old root
  // Freed pages stay allocated in the file for reuse.
  EXPECT_EQ(fs_->desc[1].allocated, pagesBefore);
  ExpectSound();
}

TEST_F(BTreeTest, ShortLeafBorrowsFromANeighbourWithEntriesToSpare) {
  for (int i = 1; i <= 63; ++i) AddKey(fs_, 1, i, K(i * 10));
  for (int i = 1; i <= 10; ++i) AddKey(fs_, 1, 100 + i, K(700 + i));
  ASSERT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {31, 41}}));
  // 30 + 1 + 41 = 72 entries are too many for one page, so the leaves are evened out instead of
  // merged: 71 beside the separator give 35 and 36.
  DeleteKey(fs_, 1, 1, K(10));
  ASSERT_DB_OK();
  EXPECT_EQ(Shape(1), (std::vector<std::vector<int>>{{1}, {35, 36}}));
  ExpectSound();
}

TEST_F(BTreeTest, NextPastTheEndWrapsToTheFirst) {
  for (int i = 1; i <= 3; ++i) AddKey(fs_, 1, i, K(i));
  std::int32_t r = 0;
  std::string k;
  FindKey(fs_, 1, r, K(3));
  ASSERT_DB_OK();
  NextKey(fs_, 1, r, k);
  EXPECT_DB_ERROR(kErrNoNextKey);
  // The failed call at the end leaves the position outside the entries, so the next one starts
  // over at the first; PrevKey does the same in the other direction.
  NextKey(fs_, 1, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(k, K(1));
  PrevKey(fs_, 1, r, k);
  EXPECT_DB_ERROR(kErrNoPrevKey);
  PrevKey(fs_, 1, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(k, K(3));
  ClearKey(fs_, 1);
  PrevKey(fs_, 1, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(k, K(3));
}

TEST_F(BTreeTest, RepositioningAfterTheCurrentEntryWasDeleted) {
  // Records 100 and 101 share K(50), and 98 and 99 share K(49); records 1 and 200 have no partner.
  for (int i = 1; i <= 200; ++i) AddKey(fs_, 2, i, K(i / 2));  // pairs of equal keys
  std::int32_t r = 0;
  std::string k;
  FindKey(fs_, 2, r, K(50));
  ASSERT_DB_OK();
  ASSERT_EQ(r, 100);
  DeleteKey(fs_, 2, 100, K(50));
  ASSERT_DB_OK();
  // FindKey did not fill k. With r still 100, the two now name the deleted entry.
  k = K(50);
  NextKey(fs_, 2, r, k);
  EXPECT_DB_ERROR(kErrNextPositionLost);
  PrevKey(fs_, 2, r, k);
  EXPECT_DB_ERROR(kErrPrevPositionLost);
  AllowReposition(fs_, 2);
  NextKey(fs_, 2, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(r, 101);
  EXPECT_EQ(k, K(50));
  DeleteKey(fs_, 2, 101, K(50));
  // The position is lost a second time, and no new AllowReposition is needed.
  PrevKey(fs_, 2, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(r, 99);
  EXPECT_EQ(k, K(49));
  ExpectSound(2);
}

TEST_F(BTreeTest, SearchFindsTheFirstAtOrAfter) {
  for (int i = 1; i <= 100; ++i) AddKey(fs_, 2, i, K(i * 2));
  std::int32_t r = 0;
  std::string k = K(51);
  SearchKey(fs_, 2, r, k);
  ASSERT_DB_OK();
  EXPECT_EQ(k, K(52));
  EXPECT_EQ(r, 26);
  NextKey(fs_, 2, r, k);
  EXPECT_EQ(k, K(54));
  k = K(201);
  SearchKey(fs_, 2, r, k);
  EXPECT_DB_ERROR(kErrNothingAtOrAfter);
}

TEST_F(BTreeTest, MinimumPoolCarriesADeepTree) {
  UsePool(8);
  // Keys in descending order with a short key length give a tree of three
  // levels; then every level is emptied again.
  const int n = 6000;
  for (int i = n; i >= 1; --i) {
    AddKey(fs_, 2, i, K(i % 997));
    ASSERT_DB_OK() << i;
  }
  // With at most 62 entries a page, two levels hold 62 + 63 * 62 = 3968 entries, too few for 6000.
  EXPECT_EQ(Shape(2).size(), 3u);
  ExpectSound(2);
  Reopen(fs_, "TREE");
  ExpectSound(2);
  for (int i = 1; i <= n; i += 2) {
    // Each key value is shared by six or seven records, so the record number picks the entry. Only
    // odd records go, which leaves 3000 entries.
    DeleteKey(fs_, 2, i, K(i % 997));
    ASSERT_DB_OK() << i;
  }
  ExpectSound(2);
  EXPECT_EQ(int(Walk(2).size()), n / 2);
}

}  // namespace
}  // namespace isam::testing
