/*
 * Checks the DOS-style file calls and the memory accounting against the real host file system. The
 * fixture builds a fresh tree per test and publishes it as drive Q: through an environment
 * variable; the tests then pass DOS names in, and look at the host side with std::filesystem to
 * see what really happened. Environment and working directory belong to the whole process, so the
 * fixture puts both back after each test. The disk-full case runs in a forked child because its
 * limits could not be undone, and the memory tests need no fixture.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Creates or empties p. The temporary stream closes at the end of the statement, so the content is
// in the file before the next line runs.
void Touch(const fs::path& p, const std::string& content = "") {
  std::ofstream(p) << content;
}

// A scratch tree that drive Q: stands for, with the working directory kept.
class DosFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldCwd_ = buf;
    setenv("QBX_DRIVE_Q", root_.c_str(), 1);
    fs::create_directory(root_ / "Data");
    // The mixed-case directory and lower-case file make DATA\ADR.DAT resolvable only by a search
    // that ignores case. The ten bytes are the size the find test expects.
    Touch(root_ / "Data" / "adr.dat", "0123456789");
  }
  void TearDown() override {
    // Some tests change into the scratch tree. Leaving it here comes before the tree is removed,
    // since the fixture's members are destroyed after TearDown.
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    unsetenv("QBX_DRIVE_Q");
    // Only one test maps C:, but a mapping left behind would break the test that expects C: to
    // stand for the host root.
    unsetenv("QBX_DRIVE_C");
  }
  std::string Host(const std::string& rel) const { return (root_ / rel).string(); }

  testing::ScratchDirectory scratch_{"qbx-dos"};
  // Initialised from scratch_, so it must stay declared after it.
  fs::path root_ = scratch_.path();
  std::string oldCwd_;
};

// Each component is matched on its own: an exact name wins, otherwise one differing in case. A
// missing last component still succeeds and keeps its typed case (NEW.DAT), while a missing or
// non-directory component before it is a path error. A ".." at the root stays at the root. Having
// both MIX and Mix needs a case-sensitive host file system; for "mix" MIX is taken, as 'I' sorts
// before 'i'.
TEST_F(DosFileTest, NamesMapOntoTheDriveRoot) {
  fs::create_directory(root_ / "MIX");
  fs::create_directory(root_ / "Mix");
  struct Case {
    const char* dos;
    int rc;
    const char* host;  // relative to the drive root
  } cases[] = {
      {"Q:\\DATA\\ADR.DAT", 0, "Data/adr.dat"},
      {"q:/data/Adr.Dat", 0, "Data/adr.dat"},
      {"Q:\\DATA\\NEW.DAT", 0, "Data/NEW.DAT"},
      {"Q:\\DATA\\..\\data\\.\\ADR.DAT", 0, "Data/adr.dat"},
      {"Q:\\..\\..\\DATA\\ADR.DAT", 0, "Data/adr.dat"},
      {"Q:\\DATA\\", 0, "Data"},
      {"Q:\\MIX", 0, "MIX"},
      {"Q:\\Mix", 0, "Mix"},
      {"Q:\\mix", 0, "MIX"},  // no exact match: the first in byte order
      {"Q:\\NOPE\\X.DAT", kDosPathNotFound, nullptr},
      {"Q:\\DATA\\ADR.DAT\\X", kDosPathNotFound, nullptr},
      {"1:\\X", kDosInvalidDrive, nullptr},
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(DosHostPath(c.dos, host), c.rc) << c.dos;
    if (c.host) {
      EXPECT_EQ(host, Host(c.host)) << c.dos;
    }
  }
}

TEST_F(DosFileTest, CurrentDirectoryIsTheHostOneInDosForm) {
  // C: and Q: now stand for the same directory, and the current directory is expected under C:.
  setenv("QBX_DRIVE_C", root_.c_str(), 1);
  ASSERT_EQ(chdir(Host("Data").c_str()), 0);
  EXPECT_EQ(DosCurrentDrive(), 'C');
  EXPECT_EQ(DosCurrentDirectory(), "C:\\DATA");
  EXPECT_EQ(DosFullName("adr.dat"), "C:\\DATA\\ADR.DAT");
  EXPECT_EQ(DosFullName("..\\x\\y.z"), "C:\\X\\Y.Z");
  EXPECT_EQ(DosFullName("\\top"), "C:\\TOP");
  EXPECT_EQ(DosFullName("q:rel"), "Q:\\REL");  // another drive: from its root
  // A host path turned into a DOS name keeps its case, whereas DosFullName gives capitals.
  EXPECT_EQ(DosNameOf(Host("Data/adr.dat")), "C:\\Data\\adr.dat");
  std::string host;
  ASSERT_EQ(DosHostPath("ADR.DAT", host), 0);
  EXPECT_EQ(host, Host("Data/adr.dat"));
  ASSERT_EQ(DosChangeDir("\\"), 0);
  EXPECT_EQ(DosCurrentDirectory(), "C:\\");
  EXPECT_EQ(DosChangeDir("C:\\NOWHERE"), kDosPathNotFound);
}

TEST_F(DosFileTest, UnmappedDrivesStandForTheHostRoot) {
  std::string host;
  // Host() yields an absolute path with forward slashes, so this reads "D:/.../Data/ADR.DAT" and
  // is followed from the host's own root, still ignoring case in the last component.
  ASSERT_EQ(DosHostPath("D:" + Host("Data/ADR.DAT"), host), 0);
  EXPECT_EQ(host, Host("Data/adr.dat"));
  ASSERT_EQ(chdir(Host("Data").c_str()), 0);
  EXPECT_EQ(DosCurrentDrive(), 'C');
  std::string expected = "C:" + Host("Data");
  for (char& c : expected) c = c == '/' ? '\\' : static_cast<char>(toupper(c));
  EXPECT_EQ(DosCurrentDirectory(), expected);
}

TEST_F(DosFileTest, ReadWriteSeekAndTruncate) {
  DosHandle h = -1;
  ASSERT_EQ(DosCreate("Q:\\DATA\\FILE.BIN", 0, h), 0);
  std::uint32_t done = 0, pos = 0;
  ASSERT_EQ(DosWrite(h, "abcdefghij", 10, done), 0);
  EXPECT_EQ(done, 10u);
  // The third argument is the origin: 0 start, 1 current position, 2 end. After ten bytes, -3 from
  // the current position gives 7.
  ASSERT_EQ(DosSeek(h, -3, 1, pos), 0);
  EXPECT_EQ(pos, 7u);
  ASSERT_EQ(DosSeek(h, 4, 0, pos), 0);
  ASSERT_EQ(DosWrite(h, nullptr, 0, done), 0);  // truncates at the position
  ASSERT_EQ(DosSeek(h, 0, 2, pos), 0);
  EXPECT_EQ(pos, 4u);
  // The position is 4 here, so -5 would land at -1. The next two fail because the target no longer
  // fits 32 bits and because 7 is no origin.
  EXPECT_EQ(DosSeek(h, -5, 1, pos), kDosInvalidFunction);
  EXPECT_EQ(DosSeek(h, 0x100000000LL, 0, pos), kDosInvalidFunction);
  EXPECT_EQ(DosSeek(h, 0, 7, pos), kDosInvalidFunction);
  char buf[16] = {};
  ASSERT_EQ(DosSeek(h, 1, 0, pos), 0);
  // The file is now "abcd", so a read of 16 from position 1 returns three bytes and still
  // succeeds. At the end of the file the result is success with a count of 0, not an error.
  ASSERT_EQ(DosRead(h, buf, sizeof buf, done), 0);
  EXPECT_EQ(std::string(buf, done), "bcd");
  ASSERT_EQ(DosRead(h, buf, sizeof buf, done), 0);
  EXPECT_EQ(done, 0u);
  DosHandle dup = -1;
  ASSERT_EQ(DosDuplicate(h, dup), 0);
  EXPECT_EQ(DosCommit(h), 0);
  // Closing the duplicate must leave h open, which the successful close of h then shows.
  EXPECT_EQ(DosClose(dup), 0);
  EXPECT_EQ(DosClose(h), 0);
  EXPECT_EQ(DosClose(h), kDosInvalidHandle);
  std::uint32_t n = 0;
  EXPECT_EQ(DosRead(h, buf, 1, n), kDosInvalidHandle);
  // Creating an existing name in another case truncates that file.
  ASSERT_EQ(DosCreate("q:\\data\\file.bin", 0, h), 0);
  EXPECT_EQ(fs::file_size(Host("Data/FILE.BIN")), 0u);
  EXPECT_FALSE(fs::exists(Host("Data/file.bin")));
  DosClose(h);
}

TEST_F(DosFileTest, GatheredWriteIsTheWriteOfThePiecesJoined) {
  DosHandle h = -1;
  ASSERT_EQ(DosCreate("Q:\\DATA\\GATHER.BIN", 0, h), 0);
  std::uint32_t done = 0;
  ASSERT_EQ(DosWrite(h, "..........", 10, done), 0);
  const std::string big(70000, 'x');  // more than one host call may take
  const DosPiece pieces[] = {{"ab", 2}, {"", 0}, {"cde", 3}, {big.data(), 70000}};
  // Starts at offset 3 over ten dots: 2 + 0 + 3 + 70000 = 70005 bytes written, ending at 70008.
  // The empty piece must add nothing and must not cut the file, unlike a DosWrite of zero bytes.
  ASSERT_EQ(DosWriteAtGathered(h, 3, pieces, 4, done), 0);
  EXPECT_EQ(done, 70005u);
  char buf[12] = {};
  ASSERT_EQ(DosReadAt(h, 0, buf, sizeof buf, done), 0);
  EXPECT_EQ(std::string(buf, 12), "...abcdexxxx");
  EXPECT_EQ(fs::file_size(Host("Data/GATHER.BIN")), 70008u);
  EXPECT_EQ(DosWriteAtGathered(h, 0, pieces, 0, done), 0);  // nothing to write
  EXPECT_EQ(done, 0u);
  DosClose(h);
}

TEST_F(DosFileTest, FailuresGiveTheirDosCodes) {
  fs::create_directory(root_ / "Full");
  Touch(root_ / "Full" / "x");
  DosHandle h = -1;
  std::uint8_t attr = 0;
  EXPECT_EQ(DosOpen("Q:\\DATA\\MISSING.DAT", kDosReadWrite, h), kDosFileNotFound);
  EXPECT_EQ(DosOpen("Q:\\NODIR\\MISSING.DAT", kDosReadWrite, h), kDosPathNotFound);
  EXPECT_EQ(DosOpen("Q:\\DATA\\ADR.DAT", 0x03, h), kDosInvalidAccess);
  EXPECT_EQ(DosOpen("Q:\\DATA", kDosReadOnly, h), kDosAccessDenied);
  // Wildcards are refused with different codes: file not found when opening, path not found when
  // creating.
  EXPECT_EQ(DosOpen("Q:\\DATA\\*.DAT", kDosReadOnly, h), kDosFileNotFound);
  EXPECT_EQ(DosCreate("Q:\\DATA\\A?.DAT", 0, h), kDosPathNotFound);
  EXPECT_EQ(DosCreate("Q:\\NODIR\\NEW.DAT", 0, h), kDosPathNotFound);
  EXPECT_EQ(DosCreateNew("Q:\\DATA\\ADR.DAT", 0, h), kDosFileExists);
  EXPECT_EQ(DosErase("Q:\\DATA\\MISSING.DAT"), kDosFileNotFound);
  EXPECT_EQ(DosErase("Q:\\DATA"), kDosAccessDenied);
  EXPECT_EQ(DosRemoveDir("Q:\\FULL"), kDosAccessDenied);
  EXPECT_EQ(DosRemoveDir("Q:\\NODIR"), kDosPathNotFound);
  EXPECT_EQ(DosMakeDir("Q:\\DATA"), kDosFileExists);
  EXPECT_EQ(DosGetAttributes("Q:\\DATA\\MISSING.DAT", attr), kDosFileNotFound);
  EXPECT_EQ(DosRename("Q:\\DATA\\MISSING.DAT", "Q:\\DATA\\B.DAT"), kDosFileNotFound);
  // The target matches the existing Full/x in another case, so the rename is refused rather than
  // replacing that file.
  EXPECT_EQ(DosRename("Q:\\DATA\\ADR.DAT", "Q:\\FULL\\X"), kDosAccessDenied);
  EXPECT_EQ(DosRename("Q:\\DATA\\ADR.DAT", "R:\\ADR.DAT"), kDosNotSameDevice);
  EXPECT_EQ(DosRename("Q:\\DATA\\ADR.DAT", "Q:\\NODIR\\ADR.DAT"), kDosPathNotFound);
  EXPECT_TRUE(fs::exists(Host("Data/adr.dat")));
}

TEST_F(DosFileTest, HostErrorsMapToDosCodes) {
  struct {
    // Plain numbers on the DOS side keep this table independent of the constants in the header.
    int err;
    int dos;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},     {EACCES, 5},  {EPERM, 5},   {EROFS, 5},
      {EBADF, 6},   {ENOMEM, 8},  {EXDEV, 17},     {EEXIST, 80}, {EIO, 21},    {ENXIO, 21},
      {ESTALE, 21}, {ENODEV, 21}, {ENOMEDIUM, 21}, {ENOSPC, 39}, {EDQUOT, 39}, {EAGAIN, 33},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorOf(c.err), c.dos) << c.err;
}

TEST_F(DosFileTest, RenameEraseAndAttributes) {
  ASSERT_EQ(DosRename("Q:\\data\\adr.dat", "Q:\\DATA\\ADR.SAV"), 0);
  EXPECT_TRUE(fs::exists(Host("Data/ADR.SAV")));
  // The target name also finds the source file itself, which must not count as an existing target.
  ASSERT_EQ(DosRename("Q:\\DATA\\ADR.SAV", "Q:\\DATA\\adr.sav"), 0);  // case only
  EXPECT_TRUE(fs::exists(Host("Data/adr.sav")));
  std::uint8_t attr = 0;
  ASSERT_EQ(DosGetAttributes("Q:\\DATA\\ADR.SAV", attr), 0);
  EXPECT_EQ(attr, kDosAttrArchive);
  ASSERT_EQ(DosGetAttributes("Q:\\DATA", attr), 0);
  EXPECT_EQ(attr, kDosAttrDirectory);
  ASSERT_EQ(DosSetAttributes("Q:\\DATA\\ADR.SAV", kDosAttrReadOnly | kDosAttrArchive), 0);
  ASSERT_EQ(DosGetAttributes("Q:\\DATA\\ADR.SAV", attr), 0);
  EXPECT_EQ(attr, kDosAttrReadOnly | kDosAttrArchive);
  // A host unlink goes by the directory's permissions, not the file's, so the refusal has to come
  // from the read-only attribute. It must be cleared before the erase below can work.
  EXPECT_EQ(DosErase("Q:\\DATA\\ADR.SAV"), kDosAccessDenied);
  ASSERT_EQ(DosSetAttributes("Q:\\DATA\\ADR.SAV", kDosAttrArchive), 0);
  EXPECT_EQ(DosErase("Q:\\DATA\\ADR.SAV"), 0);
  EXPECT_FALSE(fs::exists(Host("Data/adr.sav")));
  ASSERT_EQ(DosMakeDir("Q:\\NEWDIR"), 0);
  EXPECT_TRUE(fs::is_directory(Host("NEWDIR")));
  EXPECT_EQ(DosRemoveDir("Q:\\newdir"), 0);
}

TEST_F(DosFileTest, FindFirstAndNextByPatternAndMask) {
  for (const char* n : {"A.DAT", "b.dat", "C.TXT", "NOEXT", ".hid"}) Touch(root_ / n);
  fs::create_directory(root_ / "SUB");
  auto all = [](const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    DosFindData f;
    // f carries the search from one call to the next. Any non-zero code ends the loop, so an error
    // shows up as a shorter list.
    for (int rc = DosFindFirst(pattern, mask, f); rc == 0; rc = DosFindNext(f)) {
      names.push_back(f.name);
    }
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(all("Q:\\*.DAT", 0), (V{"A.DAT", "b.dat"}));
  // "*.*" also takes names without a dot, and results come in byte order, capitals first. The mask
  // adds directories or hidden names to the ordinary files instead of selecting only those.
  EXPECT_EQ(all("Q:\\*.*", 0), (V{"A.DAT", "C.TXT", "NOEXT", "b.dat"}));
  EXPECT_EQ(all("Q:\\*.*", kDosAttrDirectory),
            (V{"A.DAT", "C.TXT", "Data", "NOEXT", "SUB", "b.dat"}));
  EXPECT_EQ(all("Q:\\*.*", kDosAttrHidden), (V{".hid", "A.DAT", "C.TXT", "NOEXT", "b.dat"}));
  EXPECT_EQ(all("Q:\\?.TXT", 0), (V{"C.TXT"}));
  EXPECT_EQ(all("Q:\\sub", kDosAttrDirectory), (V{"SUB"}));
  EXPECT_EQ(all("Q:\\sub", 0), V{});
  DosFindData f;
  EXPECT_EQ(DosFindFirst("Q:\\*.XYZ", 0, f), kDosNoMoreFiles);
  EXPECT_EQ(DosFindFirst("Q:\\NODIR\\*.*", 0, f), kDosPathNotFound);
  ASSERT_EQ(DosFindFirst("Q:\\DATA\\ADR.DAT", 0, f), 0);
  EXPECT_EQ(f.size, 10u);
  EXPECT_EQ(f.attribute, kDosAttrArchive);
  EXPECT_GT(f.date, 0);
}

TEST_F(DosFileTest, RegionLocksConflictBetweenHandles) {
  // Both handles live in one process, where classic POSIX record locks would not conflict, so
  // ownership has to go by handle.
  DosHandle a = -1, b = -1;
  ASSERT_EQ(DosOpen("Q:\\DATA\\ADR.DAT", kDosReadWrite | kDosDenyNone, a), 0);
  ASSERT_EQ(DosOpen("Q:\\DATA\\ADR.DAT", kDosReadWrite | kDosDenyNone, b), 0);
  ASSERT_EQ(DosLockRegion(a, 0, 1), 0);
  EXPECT_EQ(DosLockRegion(b, 0, 1), kDosLockViolation);
  EXPECT_EQ(DosLockRegion(b, 1, 5), 0);  // beside it
  // b holds bytes 1 to 5, so byte 3 is taken.
  EXPECT_EQ(DosLockRegion(a, 3, 1), kDosLockViolation);
  ASSERT_EQ(DosUnlockRegion(a, 0, 1), 0);
  EXPECT_EQ(DosLockRegion(b, 0, 1), 0);
  EXPECT_EQ(DosLockRegion(a, 100, 0), 0);  // empty region
  DosClose(b);                             // a close drops the handle's locks
  // Covers bytes 0 to 5, all of which b had locked until its close.
  EXPECT_EQ(DosLockRegion(a, 0, 6), 0);
  DosClose(a);
}

TEST_F(DosFileTest, WriteOnAFullDiskIsShort) {
  // The file size limit and the ignored signal stay in the child. It reports through its exit
  // code, since a failed expectation there would not reach the parent, and _exit skips the
  // fixture's clean-up, which is the parent's to do.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {100, 100};
    setrlimit(RLIMIT_FSIZE, &rl);
    DosHandle h = -1;
    if (DosCreate("Q:\\DATA\\BIG.DAT", 0, h) != 0) _exit(10);
    char buf[300] = {};
    std::uint32_t done = 0;
    // Only 100 of the 300 bytes fit. That counts as success with a short count, so callers have to
    // compare done with what they asked for.
    int rc = DosWrite(h, buf, sizeof buf, done);
    if (rc != 0 || done != 100) _exit(11);
    // A gathered write stops where the disk is full, inside a piece.
    const DosPiece pieces[] = {{buf, 30}, {buf, 40}};
    rc = DosWriteAtGathered(h, 40, pieces, 2, done);
    // From offset 40 there is room for 60 bytes: the first piece's 30 and 30 of the second's 40.
    _exit(rc == 0 && done == 60 ? 0 : 12);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // False if a signal killed the child, for instance SIGXFSZ when it is not ignored.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DosMemory, TakenMemoryCountsAgainstTheFreeFigure) {
  std::uint32_t before = FreeMemory();
  ASSERT_GT(before, 4096u);
  EXPECT_TRUE(TakeMemory(4096));
  EXPECT_EQ(FreeMemory(), before - 4096);
  // Asks for 4096 more than is left. The refused request must not be charged, as the unchanged
  // figure shows.
  EXPECT_FALSE(TakeMemory(before));
  EXPECT_EQ(FreeMemory(), before - 4096);
  GiveMemory(4096);
  EXPECT_EQ(FreeMemory(), before);
}

TEST(DosMemory, ALargeBlockIsZeroedWholeAndApartFromTheFreeFigure) {
  const std::uint32_t before = FreeMemory();
  // Not a whole number of large pages, so that the last one is partly used.
  constexpr std::size_t kBytes = (std::size_t(5) << 20) + 12345;
  auto* block = static_cast<unsigned char*>(AllocateLargeBlock(kBytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(FreeMemory(), before);
  // A step just under 4096 touches every 4 KiB page at shifting offsets without reading all five
  // megabytes. It misses the last byte, which is checked separately.
  for (std::size_t i = 0; i < kBytes; i += 4093) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(block[kBytes - 1], 0);
  std::memset(block, 0xA5, kBytes);
  EXPECT_EQ(block[kBytes - 1], 0xA5);
  // Taken while the first block is still held and filled with 0xA5, so any overlap would show as a
  // non-zero byte.
  auto* other = static_cast<unsigned char*>(AllocateLargeBlock(4096));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other[0], 0);  // not a reuse of the first block's bytes
  FreeLargeBlock(other, 4096);
  FreeLargeBlock(block, kBytes);
  EXPECT_EQ(AllocateLargeBlock(0), nullptr);
}

}  // namespace
}  // namespace platform
