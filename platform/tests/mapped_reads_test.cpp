#include "platform/mapped_reads.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/signal_handling.h"
#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

class MappedReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QBX_DRIVE_Q", scratch_.string().c_str(), 1);
    ASSERT_EQ(DosCreate(kName, 0, writer_), 0);
    Write(0, "0123456789");
    ASSERT_EQ(DosOpen(kName, kDosReadWrite | kDosDenyNone, reader_), 0);
    DosMapReads(reader_);
  }
  void TearDown() override {
    DosClose(reader_);
    DosClose(writer_);
    unsetenv("QBX_DRIVE_Q");
  }
  void Write(std::uint32_t at, const std::string& bytes) {
    std::uint32_t done = 0;
    ASSERT_EQ(DosWriteAt(writer_, at, bytes.data(), std::uint32_t(bytes.size()), done), 0);
  }
  // What a read of count bytes at `at` gives through the mapped handle.
  std::string Read(std::uint32_t at, std::uint32_t count) {
    std::vector<char> buf(count);
    std::uint32_t done = 0;
    EXPECT_EQ(DosReadAt(reader_, at, buf.data(), count, done), 0);
    return std::string(buf.data(), done);
  }

  static constexpr const char* kName = "Q:\\MAPPED.DAT";
  testing::ScratchDirectory scratch_{"qbx-mapped"};
  DosHandle writer_ = -1, reader_ = -1;
};

TEST_F(MappedReadsTest, ReadsShowEveryWriteAndEndWhereTheFileEnds) {
  EXPECT_EQ(Read(0, 16), "0123456789");
  EXPECT_EQ(Read(10, 4), "");
  Write(5, "XY");  // through the other handle, into the mapped part
  EXPECT_EQ(Read(4, 4), "4XY7");
  Write(10, "ab");  // the file grows
  EXPECT_EQ(Read(8, 8), "89ab");
  // Far past the first mapping: the file is mapped again.
  Write(3000000, "far");
  EXPECT_EQ(Read(2999999, 8), std::string(1, '\0') + "far");
  // Cut through the mapped handle itself.
  std::uint32_t done = 0;
  ASSERT_EQ(DosWriteAt(reader_, 6, nullptr, 0, done), 0);
  EXPECT_EQ(Read(0, 16), "01234X");
  EXPECT_EQ(Read(3000000, 3), "");
}

// Another handle may cut the file under the mapping; the read that meets
// the cut goes to the host, with or without the program's fault handlers.
TEST_F(MappedReadsTest, AFileCutElsewhereGivesShortReadsNotAFault) {
  Write(0, std::string(65536, 'x'));
  ASSERT_EQ(Read(40000, 4), "xxxx");
  for (bool programHandlers : {false, true}) {
    SCOPED_TRACE(programHandlers ? "with the program's fault handlers" : "without");
    const pid_t pid = fork();
    if (pid == 0) {
      if (programHandlers) InstallSignalHandling();
      if (::truncate((scratch_.string() + "/MAPPED.DAT").c_str(), 100) != 0) _exit(3);
      if (Read(40000, 4) != "" || Read(96, 8) != "xxxx") _exit(1);
      _exit(::testing::Test::HasFailure() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Write(0, std::string(65536, 'x'));  // the child's cut, undone
  }
}

}  // namespace
}  // namespace platform
