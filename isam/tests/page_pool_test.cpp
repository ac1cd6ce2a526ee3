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

// The ring from least to most recently used, as (page number, owned).
std::vector<std::int32_t> Ring() {
  std::vector<std::int32_t> pages;
  PageBuffer* b = PoolHead();
  do {
    pages.push_back(b->owner ? b->pageNo : 0);
    b = b->next;
  } while (b != PoolHead());
  return pages;
}

class PagePoolTest : public EngineTest {
 protected:
  // An index of 12 pages (key length 1 would give few; use 4 and many keys).
  void SetUp() override {
    EngineTest::SetUp();
    UsePool(8);
    fs_ = Create("POOL", 21, {{4, 1}});
    ASSERT_NE(fs_, nullptr);
    char rec[21] = {};
    for (int i = 1; i <= 400; ++i) {
      std::int32_t r = 0;
      AddRecord(fs_, r, rec);
      AddKey(fs_, 1, r, "K" + std::to_string(i % 50));
      ASSERT_DB_OK();
    }
    ASSERT_GE(fs_->desc[1].allocated, 9);
    Reopen(fs_, "POOL");
  }
  FileSet* fs_ = nullptr;
};

TEST_F(PagePoolTest, TouchMakesABufferTheMostRecentlyUsed) {
  ASSERT_EQ(Ring(), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  for (int p = 1; p <= 8; ++p) ASSERT_NE(FetchPage(fs_, 1, p), nullptr);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  FetchPage(fs_, 1, 8);  // already the most recent: nothing moves
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  FetchPage(fs_, 1, 1);  // the head: the head advances
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7, 8, 1}));
  FetchPage(fs_, 1, 5);  // in the middle: moved behind the most recent
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{2, 3, 4, 6, 7, 8, 1, 5}));
  FetchPage(fs_, 1, 9);  // a miss takes the least recently used buffer
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{3, 4, 6, 7, 8, 1, 5, 9}));
}

TEST_F(PagePoolTest, FreeingAPageMovesItsBufferBehindTheFreeOnes) {
  std::vector<PageBuffer*> b(10);
  for (int p = 1; p <= 8; ++p) b[p] = FetchPage(fs_, 1, p);
  FreePage(b[3]);
  ASSERT_DB_OK();
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 1, 2, 4, 5, 6, 7, 8}));
  FreePage(b[6]);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 0, 1, 2, 4, 5, 7, 8}));
  EXPECT_EQ(PoolHead(), b[3]);
  FetchPage(fs_, 1, 9);  // takes the first free buffer
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 1, 2, 4, 5, 7, 8, 9}));
  // Discarded buffers stay where they are until the next reorder.
  DiscardIndexPages(fs_, 1);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  for (int p = 1; p <= 4; ++p) b[p] = FetchPage(fs_, 1, p);
  DiscardIndexPages(fs_, 1);
  for (int p = 5; p <= 8; ++p) b[p] = FetchPage(fs_, 1, p);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 0, 0, 0, 5, 6, 7, 8}));
  FreePage(b[7]);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 5, 6, 8}));
  DiscardSetPages(fs_);  // the pages are not the index's any more
}

TEST_F(PagePoolTest, SecondFetchReadsNothing) {
  std::uint64_t reads = PoolStats().reads;
  PageBuffer* a = FetchPage(fs_, 1, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FetchPage(fs_, 1, 3), a);
  EXPECT_EQ(PoolStats().reads, reads + 1);
}

TEST_F(PagePoolTest, FreedBuffersGatherAtTheLeastRecentlyUsedEnd) {
  FileSet* other = Create("OTHER", 21, {{4, 1}});
  ASSERT_NE(other, nullptr);
  char rec[21] = {};
  std::int32_t r = 0;
  AddRecord(other, r, rec);
  AddKey(other, 1, r, "X");  // one page of the other set, most recent
  for (int p = 1; p <= 4; ++p) FetchPage(fs_, 1, p);
  FetchPage(other, 1, 1);
  for (int p = 5; p <= 7; ++p) FetchPage(fs_, 1, p);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{1, 2, 3, 4, 1, 5, 6, 7}));
  CloseFileSetRaw(fs_);
  ASSERT_DB_OK();
  // Seven free buffers first, in their old order, then the other set's.
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(PoolHead()->owner, nullptr);
  EXPECT_EQ(PoolHead()->prev->owner, other);
  // A dirty page of a closed set reached the disk.
  PageBuffer* b = FetchPage(other, 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->image.count, 1);
}

TEST_F(PagePoolTest, DirtyVictimIsWrittenBeforeReuse) {
  PageBuffer* b = FetchPage(fs_, 1, 1);
  ASSERT_NE(b, nullptr);
  const int count = b->image.count;
  b->image.count = count - 1;
  MarkPageDirty(b);
  std::uint64_t writes = PoolStats().writes;
  for (int p = 2; p <= 9; ++p) FetchPage(fs_, 1, p);  // pushes page 1 out
  EXPECT_EQ(PoolStats().writes, writes + 1);
  b = FetchPage(fs_, 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->image.count, count - 1);
  b->image.count = count;  // put it back for the close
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
