#include "isam/data_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "isam/error_model.h"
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
    signal(SIGXFSZ, SIG_IGN);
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

}  // namespace
}  // namespace isam::testing
