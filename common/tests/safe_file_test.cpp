#include "common/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "common/checked_file.h"
#include "common/tests/file_size_limit.h"
#include "common/tests/screen_fixture.h"
#include "platform/dos_file.h"

namespace common {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& p) {
  // A file that cannot be opened gives an empty string, so a missing file and an empty one look
  // the same here.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file when the function returns.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Only the named files are in the directory: no temporary file stayed.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The order of a directory listing is unspecified, so it is sorted before being compared.
  std::sort(names.begin(), names.end());
  return names;
}

class SafeFileTest : public testing::ScreenTest {
 protected:
  testing::ScratchDirectory scratch;
};

TEST_F(SafeFileTest, TheTemporaryNameIsInTheSameDirectory) {
  const std::string own = TemporaryNameFor("X");
  ASSERT_EQ(own.size(), 12u);
  EXPECT_TRUE(own.starts_with("QB") && own.ends_with(".$$$")) << own;
  // The directory part is kept up to the last backslash, drive colon or slash, and the name after
  // it is replaced. The comparisons also need the temporary name to stay the same from call to
  // call.
  EXPECT_EQ(TemporaryNameFor("C:\\QBX\\DATA\\USER007\\REM30.DAT"),
            "C:\\QBX\\DATA\\USER007\\" + own);
  EXPECT_EQ(TemporaryNameFor("D:REM30.DAT"), "D:" + own);
  EXPECT_EQ(TemporaryNameFor("sub/2026.CAL"), "sub/" + own);
}

TEST_F(SafeFileTest, ReplacesTheOldFileWholeAndKeepsItsPermissions) {
  // The old file is longer than the new data, so writing over it in place would leave 1560 old
  // bytes at the end.
  WriteBytes(scratch.path() / "rem30.dat", std::string(3000, 'o'));
  ASSERT_EQ(chmod((scratch.path() / "rem30.dat").c_str(), 0640), 0);
  const std::string data(1440, 'n');
  ASSERT_EQ(TryWriteWholeFile("REM30.DAT", data.data(), 1440), 0);
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"rem30.dat"}) << "found by any case";
  EXPECT_EQ(FileBytes(scratch.path() / "rem30.dat"), data);
  struct stat st {};
  ASSERT_EQ(stat((scratch.path() / "rem30.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(TryWriteWholeFile("NEW.DAT", "abc", 3), 0);
  EXPECT_EQ(FileBytes(scratch.path() / "NEW.DAT"), "abc");
}

TEST_F(SafeFileTest, FailuresLeaveTheOldFileAsItWas) {
  const std::string old(1440, 'o');
  WriteBytes(scratch.path() / "REM30.DAT", old);
  const std::string data(1440, 'n');
  {
    // The limit lies below the 1440 bytes to be written, so the write fails partway. It lasts
    // until the end of this block.
    testing::FileSizeLimit limit(1000);  // a full disk
    EXPECT_EQ(TryWriteWholeFile("REM30.DAT", data.data(), 1440), kDiskWriteError);
    EXPECT_TRUE(IsDiskFull(kDiskWriteError));
    EXPECT_EQ(RunProgram([&] { WriteWholeFile("REM30.DAT", data.data(), 1440); }), kDiskWriteError);
  }
  EXPECT_EQ(FileBytes(scratch.path() / "REM30.DAT"), old);

  ASSERT_EQ(chmod((scratch.path() / "REM30.DAT").c_str(), 0444), 0);
  // Replacing a directory entry needs no write permission on the old file itself, so its read-only
  // mode has to be respected separately.
  EXPECT_EQ(TryWriteWholeFile("REM30.DAT", data.data(), 1440), platform::kDosAccessDenied);
  EXPECT_EQ(FileBytes(scratch.path() / "REM30.DAT"), old);

  EXPECT_EQ(TryWriteWholeFile("NODIR\\REM30.DAT", data.data(), 1440), platform::kDosPathNotFound);
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"REM30.DAT"});
}

// A failure at each host step of a save is reported as that failure: the
// create, the write, the commit, the close, the move over the old name and
// the commit of the directory. Up to the move the old file stays; after it
// the new one is in place. Either way no temporary file stays.
TEST_F(SafeFileTest, AFailureAtEachStepIsReported) {
  const std::string old(1440, 'o'), data(1440, 'n');
  struct Case {
    const char* step;
    bool newInPlace;
  };
  const Case steps[] = {{"create", false}, {"write", false}, {"commit", false},
                        {"close", false},  {"move", false},  {"directory commit", true}};
  for (std::uint64_t n = 1; n <= std::size(steps); ++n) {
    SCOPED_TRACE(steps[n - 1].step);
    WriteBytes(scratch.path() / "REM30.DAT", old);
    platform::FailFileOperation(n, platform::kDosGeneralFailure);
    EXPECT_EQ(TryWriteWholeFile("REM30.DAT", data.data(), 1440), platform::kDosGeneralFailure);
    EXPECT_GE(platform::FailFileOperation(0), n) << "the failure was not reached";
    EXPECT_EQ(FileBytes(scratch.path() / "REM30.DAT"), steps[n - 1].newInPlace ? data : old);
    EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"REM30.DAT"});
  }
  // Those are all the steps: one further on, the save succeeds.
  platform::FailFileOperation(std::size(steps) + 1, platform::kDosGeneralFailure);
  EXPECT_EQ(TryWriteWholeFile("REM30.DAT", data.data(), 1440), 0);
  EXPECT_EQ(platform::FailFileOperation(0), std::size(steps));
  EXPECT_EQ(FileBytes(scratch.path() / "REM30.DAT"), data);
}

// A writer killed at any moment of its save, over and over: the file is
// always one whole version, never empty or cut.
TEST_F(SafeFileTest, AWriterKilledAtAnyMomentLeavesOneWholeVersion) {
  constexpr std::size_t kSize = 1 << 20;  // long enough that kills land inside writes
  WriteBytes(scratch.path() / "BIG.DAT", std::string(kSize, 'a'));
  for (int round = 0; round < 10; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string data(kSize, 'a');
      // The child has no way out of this loop and ends only by the kill, so it never runs on into
      // the parent's checks. Each pass writes a different letter, b to z and then a.
      for (char c = 'b';; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) {
        data.assign(kSize, c);
        TryWriteWholeFile("BIG.DAT", data.data(), kSize);
      }
    }
    // The pause grows from 3 to 39 ms over the ten rounds, so the kills fall at different points
    // of the writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + 4 * round));
    kill(child, SIGKILL);
    // Waiting collects the child and makes sure that it is gone before the file is read.
    waitpid(child, nullptr, 0);
    const std::string bytes = FileBytes(scratch.path() / "BIG.DAT");
    ASSERT_EQ(bytes.size(), kSize) << "round " << round;
    // A mixture of two versions would contain a second letter. The size check above comes first,
    // so there is a first byte to compare with.
    ASSERT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << "round " << round;
  }
}

}  // namespace
}  // namespace common
