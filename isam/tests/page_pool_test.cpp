#include "isam/page_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/file_set_raw.h"
#include "isam/index_file.h"
#include "platform/dos_file.h"

namespace isam::testing {
namespace {

using namespace isam::plain;

// The pages of index keyNo among from..to that buffers hold.
std::vector<std::int32_t> Held(const FileSet* fs, int keyNo, int from, int to) {
  std::vector<std::int32_t> pages;
  for (int p = from; p <= to; ++p) {
    if (PoolHolds(fs, keyNo, p)) pages.push_back(p);
  }
  return pages;
}

std::vector<std::int32_t> Range(int from, int to) {
  std::vector<std::int32_t> pages;
  for (int p = from; p <= to; ++p) pages.push_back(p);
  return pages;
}

class PagePoolTest : public EngineTest {
 protected:
  // A set whose first index (key length 30) has pages that need a whole
  // buffer and whose second (key length 4) pages that take half of one;
  // each index has more than 16 pages. Then a fresh pool of 8 buffers,
  // its clock hand at the first.
  void SetUp() override {
    EngineTest::SetUp();
    fs_ = Create("POOL", 21, {{30, 1}, {4, 1}});
    ASSERT_NE(fs_, nullptr);
    char rec[21] = {};
    for (int i = 1; i <= 1000; ++i) {
      std::int32_t r = 0;
      AddRecord(fs_, r, rec);
      AddKey(fs_, 1, r, "K" + std::to_string(i % 50));
      AddKey(fs_, 2, r, "K" + std::to_string(i % 50));
      ASSERT_DB_OK();
    }
    ASSERT_GE(fs_->desc[1].allocated, 17);
    ASSERT_GE(fs_->desc[2].allocated, 17);
    Reopen(fs_, "POOL");
    UsePool(8);  // the reopened set holds no buffer
  }
  FileSet* fs_ = nullptr;
};

// The hand passes over a page used again since it last came by, clearing
// its mark, and takes the first unmarked one; the next take goes on from
// there.
TEST_F(PagePoolTest, TheClockKeepsAPageUsedAgain) {
  for (int p = 1; p <= 8; ++p) ASSERT_NE(FetchPage(fs_, 1, p), nullptr);
  FetchPage(fs_, 1, 1);
  for (int i = 0; i < 6; ++i) FetchPage(fs_, 1, 8);  // page 1 no longer among the last used
  ASSERT_NE(FetchPage(fs_, 1, 9), nullptr);
  EXPECT_EQ(Held(fs_, 1, 1, 12), (std::vector<std::int32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_NE(FetchPage(fs_, 1, 10), nullptr);
  EXPECT_EQ(Held(fs_, 1, 1, 12), (std::vector<std::int32_t>{1, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(PagePoolTest, FreedBuffersAreTakenBeforeAnyPageIsPushedOut) {
  std::vector<PageBuffer*> b(10);
  for (int p = 1; p <= 8; ++p) b[p] = FetchPage(fs_, 1, p);
  FreePage(b[3]);
  ASSERT_DB_OK();
  EXPECT_EQ(Held(fs_, 1, 1, 9), (std::vector<std::int32_t>{1, 2, 4, 5, 6, 7, 8}));
  EXPECT_EQ(FetchPage(fs_, 1, 9), b[3]);
  EXPECT_EQ(Held(fs_, 1, 1, 9), (std::vector<std::int32_t>{1, 2, 4, 5, 6, 7, 8, 9}));
  DiscardIndexPages(fs_, 1);
  EXPECT_TRUE(Held(fs_, 1, 1, 9).empty());
  DiscardSetPages(fs_);  // the pages are not the index's any more
}

// Pages of a short key take half a buffer: 8 buffers hold 16 of them. A
// page that needs a whole buffer takes two halves that can go together.
TEST_F(PagePoolTest, ShortKeyPagesShareABuffer) {
  for (int p = 1; p <= 16; ++p) ASSERT_NE(FetchPage(fs_, 2, p), nullptr);
  std::uint64_t reads = PoolStats().reads;
  for (int p = 1; p <= 16; ++p) FetchPage(fs_, 2, p);
  EXPECT_EQ(PoolStats().reads, reads);
  EXPECT_EQ(Held(fs_, 2, 1, 17), Range(1, 16));
  FetchPage(fs_, 2, 17);  // pushes out page 1 alone
  EXPECT_EQ(Held(fs_, 2, 1, 17), Range(2, 17));
  // Page 2 shares its buffer with page 17, just used: the buffer of pages
  // 3 and 4 is emptied instead.
  ASSERT_NE(FetchPage(fs_, 1, 1), nullptr);
  std::vector<std::int32_t> held = Range(5, 17);
  held.insert(held.begin(), 2);
  EXPECT_EQ(Held(fs_, 2, 1, 17), held);
  EXPECT_TRUE(PoolHolds(fs_, 1, 1));
}

// Whatever the order of use, the pages an operation fetched last are all
// still there: it holds up to three at a time, whole ones and halves.
TEST_F(PagePoolTest, PagesJustUsedAreNeverTaken) {
  std::uint32_t seed = 1990;
  std::vector<std::pair<int, int>> last;
  for (int step = 0; step < 3000; ++step) {
    seed = seed * 1103515245u + 12345u;
    const int keyNo = 1 + int(seed >> 16) % 2;
    const int page = 1 + int(seed >> 20) % 17;
    ASSERT_NE(FetchPage(fs_, keyNo, page), nullptr);
    last.insert(last.begin(), {keyNo, page});
    if (last.size() > 3) last.pop_back();
    for (auto [k, p] : last) ASSERT_TRUE(PoolHolds(fs_, k, p)) << step << ": " << k << "/" << p;
  }
}

TEST_F(PagePoolTest, SecondFetchReadsNothing) {
  std::uint64_t reads = PoolStats().reads;
  PageBuffer* a = FetchPage(fs_, 1, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FetchPage(fs_, 1, 3), a);
  EXPECT_EQ(PoolStats().reads, reads + 1);
}

TEST_F(PagePoolTest, ClosingASetFreesItsBuffersAndWritesItsPages) {
  FileSet* other = Create("OTHER", 21, {{30, 1}});
  ASSERT_NE(other, nullptr);
  char rec[21] = {};
  std::int32_t r = 0;
  AddRecord(other, r, rec);
  AddKey(other, 1, r, "X");  // one page of the other set, dirty
  for (int p = 1; p <= 5; ++p) FetchPage(fs_, 1, p);
  CloseFileSetRaw(other);
  ASSERT_DB_OK();
  EXPECT_EQ(Held(fs_, 1, 1, 9), Range(1, 5));
  OpenFileSetRaw(other, Name("OTHER"), Name("OTHER"), false);
  ASSERT_DB_OK();
  // The dirty page of the closed set reached the disk.
  PageBuffer* b = FetchPage(other, 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->image().count, 1);
  CloseFileSetRaw(fs_);
  ASSERT_DB_OK();
  EXPECT_TRUE(PoolHolds(other, 1, 1));
  // Seven buffers are free again: seven whole pages are read without
  // pushing the other set's page out.
  FileSet* again = nullptr;
  OpenFileSetRaw(again, Name("POOL"), Name("POOL"), false);
  ASSERT_DB_OK();
  for (int p = 1; p <= 7; ++p) ASSERT_NE(FetchPage(again, 1, p), nullptr);
  EXPECT_TRUE(PoolHolds(other, 1, 1));
  CloseFileSetRaw(again);
}

TEST_F(PagePoolTest, DirtyVictimIsWrittenBeforeReuse) {
  PageBuffer* b = FetchPage(fs_, 1, 1);
  ASSERT_NE(b, nullptr);
  const int count = b->image().count;
  b->image().count = count - 1;
  MarkPageDirty(b);
  std::uint64_t writes = PoolStats().writes;
  for (int p = 2; p <= 9; ++p) FetchPage(fs_, 1, p);  // pushes page 1 out
  EXPECT_EQ(PoolStats().writes, writes + 1);
  b = FetchPage(fs_, 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->image().count, count - 1);
  b->image().count = count;  // put it back for the close
  MarkPageDirty(b);
}

TEST(PagePoolInit, TooFewBuffersFailAndTakeNothing) {
  DbDonePagePool();
  std::uint32_t free = platform::FreeMemory();
  EXPECT_EQ(DbInitPagePool(free), 0);
  EXPECT_EQ(DbError, kErrTooFewBuffers);
  EXPECT_EQ(DbInitPagePool(free - 7 * kPageBufferBytes), 0);
  EXPECT_EQ(DbError, kErrTooFewBuffers);
  EXPECT_EQ(PoolSize(), 0);
  EXPECT_EQ(platform::FreeMemory(), free);
  EXPECT_EQ(DbInitPagePool(free - 8 * kPageBufferBytes), 8);
  EXPECT_TRUE(DbOk);
  EXPECT_EQ(platform::FreeMemory(), free - 8 * kPageBufferBytes);
  DbDonePagePool();
  EXPECT_EQ(platform::FreeMemory(), free);
}

}  // namespace
}  // namespace isam::testing
