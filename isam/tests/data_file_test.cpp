#include "isam/data_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/file_set_raw.h"
#include "isam/index_check.h"
#include "isam/page_pool.h"

namespace isam::testing {
namespace {

using namespace isam::plain;

class DataFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs_ = Create("DATA", 24, {});
    ASSERT_NE(fs_, nullptr);
  }
  std::int32_t Add(char fill) {
    std::vector<char> rec(24, fill);
    std::memset(rec.data(), 0, 4);
    std::int32_t r = 0;
    AddRecord(fs_, r, rec.data());
    EXPECT_DB_OK();
    return r;
  }
  FileSet* fs_ = nullptr;
};

TEST_F(DataFileTest, FreedSlotsAreReusedLastInFirstOut) {
  for (char c = 'a'; c < 'a' + 10; ++c) Add(c);
  DeleteRecord(fs_, 5);
  ASSERT_DB_OK();
  DeleteRecord(fs_, 7);
  ASSERT_DB_OK();
  EXPECT_EQ(UsedRecords(fs_), 8);
  EXPECT_EQ(FileLength(fs_), 11);
  // A freed record still reads, its first 4 bytes now the chain link.
  char buf[24];
  GetRecord(fs_, 7, buf);
  ASSERT_DB_OK();
  std::int32_t link;
  std::memcpy(&link, buf, 4);
  EXPECT_EQ(link, 5);
  EXPECT_EQ(buf[4], 'g');
  EXPECT_EQ(Add('X'), 7);
  EXPECT_EQ(Add('Y'), 5);
  EXPECT_EQ(Add('Z'), 11);
  GetRecord(fs_, 5, buf);
  EXPECT_EQ(std::memcmp(buf, "\0\0\0\0YYYY", 8), 0);
  DeleteRecord(fs_, 3);
  EXPECT_EQ(UsedRecords(fs_), 10);
  EXPECT_TRUE(CheckDataFile(fs_).empty());
  Reopen(fs_, "DATA");
  EXPECT_EQ(UsedRecords(fs_), 10);
  EXPECT_EQ(Add('W'), 3);
}

TEST_F(DataFileTest, RecordNumbersOutsideTheFileAreRefused) {
  Add('a');
  Add('b');
  char buf[24] = {};
  PutRecord(fs_, 0, buf);
  EXPECT_DB_ERROR(kErrPutRecordZero);
  DeleteRecord(fs_, 0);
  EXPECT_DB_ERROR(kErrDeleteRecordZero);
  GetRecord(fs_, 3, buf);
  EXPECT_DB_ERROR(kErrShortRead);
  GetRecord(fs_, -1, buf);
  EXPECT_DB_ERROR(kErrShortRead);
  // Deleting a slot that was never handed out would chain a number past
  // the end into the free list.
  DeleteRecord(fs_, 3);
  EXPECT_DB_ERROR(kErrShortRead);
  EXPECT_EQ(fs_->desc[0].freeHead, kNoFreeSlot);
  GetRecord(fs_, 0, buf);  // the header slot
  ASSERT_DB_OK();
  EXPECT_EQ(buf[12], 24);
  // Put past the end grows the file without counting the slot.
  PutRecord(fs_, 5, buf);
  ASSERT_DB_OK();
  EXPECT_EQ(FileLength(fs_), 3);
  GetRecord(fs_, 5, buf);
  EXPECT_DB_OK();
  std::int32_t r = 0;
  AddRecord(nullptr, r, buf);
  EXPECT_DB_ERROR(kErrInvalidHandle);
}

// Records are kept in blocks and reach the disk when the set writes its
// pages back: a full disk shows there, and leaves the set unfinished.
TEST_F(DataFileTest, FullDiskFailsTheWriteBackAndLeavesTheSetDirty) {
  Add('a');
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {24 * 3 + 10, 24 * 3 + 10};
    setrlimit(RLIMIT_FSIZE, &rl);
    std::int32_t r = 0;
    char rec[24] = {};
    AddRecord(fs_, r, rec);
    AddRecord(fs_, r, rec);  // slot 3 does not fit, but is only kept
    if (!DbOk || r != 3) _exit(1);
    FlushSetPages(fs_, false);
    if (DbOk || DbError != kErrShortWrite) _exit(2);
    CloseFileSetRaw(fs_);
    if (DbOk || DbError != kErrCloseStep) _exit(3);
    OpenFileSetRaw(fs_, Name("DATA"), Name("DATA"), false);
    _exit(!DbOk && DbError == kErrSetNotUsable ? 0 : 4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Records are kept in blocks of whole slots and written back later, in any
// order of reads, rewrites, adds and deletes: what the set reads and what
// the data file holds after the close are what a plain array of slots says.
// Pools of 8 buffers (blocks pushed out all the time) and of many; record
// lengths whose blocks leave bytes over or not, and one too long for a block;
// a pool that keeps about 2 MB of records, written back in several runs.
struct BlockCase {
  int buffers;
  std::int32_t length;
};

class DataFileBlocksTest : public EngineTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(DataFileBlocksTest, ReadsAndTheFileMatchAPlainArrayOfSlots) {
  const BlockCase c = GetParam();
  UsePool(c.buffers);
  FileSet* fs = Create("BLOCKS", c.length, {});
  ASSERT_NE(fs, nullptr);
  std::vector<std::vector<std::uint8_t>> model(1);  // slot 0: the header
  std::mt19937 rng(c.buffers * 7 + c.length);
  auto record = [&](std::uint32_t seed) {
    std::vector<std::uint8_t> r(std::size_t(c.length));
    for (std::size_t i = 4; i < r.size(); ++i) r[i] = std::uint8_t(seed * 13 + i);
    return r;
  };
  std::vector<std::int32_t> live;
  for (int step = 0; step < 3000; ++step) {
    const unsigned dice = rng() % 100;
    if (live.empty() || dice < 35) {
      const auto r = record(std::uint32_t(step));
      std::int32_t n = 0;
      AddRecord(fs, n, r.data());
      ASSERT_DB_OK();
      if (std::size_t(n) >= model.size()) model.resize(std::size_t(n) + 1);
      model[std::size_t(n)] = r;
      live.push_back(n);
    } else if (dice < 60) {
      const std::int32_t n = live[rng() % live.size()];
      const auto r = record(std::uint32_t(step));
      PutRecord(fs, n, r.data());
      ASSERT_DB_OK();
      model[std::size_t(n)] = r;
    } else if (dice < 75) {
      const std::size_t at = rng() % live.size();
      const std::int32_t n = live[at];
      const std::int32_t link = fs->desc[0].freeHead;
      DeleteRecord(fs, n);
      ASSERT_DB_OK();
      std::memcpy(model[std::size_t(n)].data(), &link, 4);
      live[at] = live.back();
      live.pop_back();
    } else {
      const std::int32_t n = std::int32_t(1 + rng() % (model.size() - 1));
      std::vector<std::uint8_t> got(std::size_t(c.length));
      GetRecord(fs, n, got.data());
      ASSERT_DB_OK();
      ASSERT_EQ(got, model[std::size_t(n)]) << "slot " << n << " at step " << step;
    }
  }
  CloseFileSetRaw(fs);
  ASSERT_DB_OK();
  const std::vector<std::uint8_t> file = ReadHost("BLOCKS.DAT");
  ASSERT_EQ(file.size(), model.size() * std::size_t(c.length));
  for (std::size_t n = 1; n < model.size(); ++n) {
    ASSERT_TRUE(std::equal(model[n].begin(), model[n].end(), file.begin() + n * c.length))
        << "slot " << n;
  }
  EXPECT_EQ(file[kDirtyByteOffset], 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, DataFileBlocksTest,
                         ::testing::Values(BlockCase{8, 100}, BlockCase{8, 24}, BlockCase{300, 100},
                                           BlockCase{300, 4000}, BlockCase{1500, 1900}));

}  // namespace
}  // namespace isam::testing
