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

// The pages buffers hold, from least to most recently used, as index
// number × 100 + page number.
std::vector<std::int32_t> Ring() {
  std::vector<std::int32_t> pages;
  PageBuffer* b = PoolHead();
  if (!b) return pages;
  do {
    pages.push_back(b->keyNo * 100 + b->pageNo);
    b = b->next;
  } while (b != PoolHead());
  return pages;
}

std::vector<std::int32_t> Pages(int keyNo, int from, int to) {
  std::vector<std::int32_t> pages;
  for (int p = from; p <= to; ++p) pages.push_back(keyNo * 100 + p);
  return pages;
}

class PagePoolTest : public EngineTest {
 protected:
  // A pool of 8 buffers and a set whose first index (key length 30) has
  // pages that need a whole buffer and whose second (key length 4) pages
  // that take half of one; each index has more than 16 pages.
  void SetUp() override {
    EngineTest::SetUp();
    UsePool(8);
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
  }
  FileSet* fs_ = nullptr;
};

TEST_F(PagePoolTest, TouchMakesABufferTheMostRecentlyUsed) {
  ASSERT_TRUE(Ring().empty());
  for (int p = 1; p <= 8; ++p) ASSERT_NE(FetchPage(fs_, 1, p), nullptr);
  EXPECT_EQ(Ring(), Pages(1, 1, 8));
  FetchPage(fs_, 1, 8);  // already the most recent: nothing moves
  EXPECT_EQ(Ring(), Pages(1, 1, 8));
  FetchPage(fs_, 1, 1);  // the head: the head advances
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{102, 103, 104, 105, 106, 107, 108, 101}));
  FetchPage(fs_, 1, 5);  // in the middle: moved behind the most recent
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{102, 103, 104, 106, 107, 108, 101, 105}));
  FetchPage(fs_, 1, 1);  // moved a moment ago: stays in the most recent part
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{102, 103, 104, 106, 107, 108, 101, 105}));
  FetchPage(fs_, 1, 9);  // a miss takes the least recently used buffer
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{103, 104, 106, 107, 108, 101, 105, 109}));
}

TEST_F(PagePoolTest, FreedBuffersAreTakenBeforeAnyPageIsPushedOut) {
  std::vector<PageBuffer*> b(10);
  for (int p = 1; p <= 8; ++p) b[p] = FetchPage(fs_, 1, p);
  FreePage(b[3]);
  ASSERT_DB_OK();
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{101, 102, 104, 105, 106, 107, 108}));
  const std::uint64_t reads = PoolStats().reads;
  EXPECT_EQ(FetchPage(fs_, 1, 9), b[3]);
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{101, 102, 104, 105, 106, 107, 108, 109}));
  EXPECT_NE(FetchPage(fs_, 1, 1), nullptr);
  EXPECT_EQ(PoolStats().reads, reads + 1);  // page 1 was still held
  DiscardIndexPages(fs_, 1);
  EXPECT_TRUE(Ring().empty());
  DiscardSetPages(fs_);  // the pages are not the index's any more
}

// Pages of a short key take half a buffer: 8 buffers hold 16 of them. A
// page that needs a whole buffer empties the least recently used halves
// of one.
TEST_F(PagePoolTest, ShortKeyPagesShareABuffer) {
  for (int p = 1; p <= 16; ++p) ASSERT_NE(FetchPage(fs_, 2, p), nullptr);
  EXPECT_EQ(Ring(), Pages(2, 1, 16));
  std::uint64_t reads = PoolStats().reads;
  for (int p = 1; p <= 16; ++p) FetchPage(fs_, 2, p);
  EXPECT_EQ(PoolStats().reads, reads);
  FetchPage(fs_, 2, 17);  // pushes out page 1 alone
  std::vector<std::int32_t> ring = Pages(2, 2, 17);
  EXPECT_EQ(Ring(), ring);
  // Page 2, the least recently used, shares its buffer with page 17, used
  // a moment ago: the buffer of pages 3 and 4 is emptied instead.
  PageBuffer* whole = FetchPage(fs_, 1, 1);
  ASSERT_NE(whole, nullptr);
  ring = Pages(2, 5, 17);
  ring.insert(ring.begin(), 202);
  ring.push_back(101);
  EXPECT_EQ(Ring(), ring);
  reads = PoolStats().reads;
  FetchPage(fs_, 2, 2);
  for (int p = 5; p <= 17; ++p) FetchPage(fs_, 2, p);
  EXPECT_EQ(PoolStats().reads, reads);
  EXPECT_EQ(FetchPage(fs_, 1, 1), whole);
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
  for (int p = 1; p <= 3; ++p) FetchPage(fs_, 1, p);
  FetchPage(other, 1, 1);
  for (int p = 4; p <= 5; ++p) FetchPage(fs_, 1, p);
  CloseFileSetRaw(other);
  ASSERT_DB_OK();
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{101, 102, 103, 104, 105}));
  OpenFileSetRaw(other, Name("OTHER"), Name("OTHER"), false);
  ASSERT_DB_OK();
  // The dirty page of the closed set reached the disk.
  PageBuffer* b = FetchPage(other, 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->image.count, 1);
  CloseFileSetRaw(fs_);
  ASSERT_DB_OK();
  EXPECT_EQ(Ring(), (std::vector<std::int32_t>{101}));
  EXPECT_EQ(PoolHead()->owner, other);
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
