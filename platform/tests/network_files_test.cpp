// The network-safe path against a double of an NFS client: the host's files
// stand for the server's, and a write straight to them is another machine's
// change that has reached the server.
#include "platform/network_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/dos_file.h"
#include "platform/testing/nfs_cache_double.h"
#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

class NetworkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QBX_NETWORK_FS");
    dir_.Enter();
    Server(0, std::string(2 * 4096, 'a'));
  }
  void TearDown() override { unsetenv("QBX_NETWORK_FS"); }

  // Another machine's write, on the server.
  void Server(off_t at, const std::string& bytes) {
    const int fd = ::open((dir_.string() + "/BOOK.DAT").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), ssize_t(bytes.size()));
    ::close(fd);
  }
  char OnServer(off_t at) {
    const int fd = ::open((dir_.string() + "/BOOK.DAT").c_str(), O_RDONLY);
    char c = 0;
    EXPECT_EQ(::pread(fd, &c, 1, at), 1);
    ::close(fd);
    return c;
  }
  static char ReadByte(DosHandle h, std::uint32_t at) {
    char c = 0;
    std::uint32_t done = 0;
    EXPECT_EQ(DosReadAt(h, at, &c, 1, done), kDosOk);
    EXPECT_EQ(done, 1u);
    return c;
  }
  static void WriteByte(DosHandle h, std::uint32_t at, char c) {
    std::uint32_t done = 0;
    ASSERT_EQ(DosWriteAt(h, at, &c, 1, done), kDosOk);
  }
  static DosHandle Open(const char* name) {
    DosHandle h = -1;
    EXPECT_EQ(DosOpen(name, kDosReadWrite | kDosDenyNone, h), kDosOk);
    return h;
  }

  testing::ScratchDirectory dir_{"qbx-nfs"};
};

TEST_F(NetworkFilesTest, TheFileSystemOrTheSettingChoosesThePath) {
  const DosHandle h = Open("BOOK.DAT");
  // The scratch directory is on a local file system here.
  struct Case {
    std::optional<const char*> setting;
    bool network;
  } cases[] = {{std::nullopt, false}, {"1", true}, {"0", false}, {"yes", false}};
  for (const Case& c : cases) {
    if (c.setting) {
      setenv("QBX_NETWORK_FS", *c.setting, 1);
    } else {
      unsetenv("QBX_NETWORK_FS");
    }
    EXPECT_EQ(DosOnNetworkFileSystem(h), c.network) << c.setting.value_or("unset");
  }
  EXPECT_EQ(DosNetworkWay(h), 0);
  DosClose(h);
}

// What the double must do for the station tests to mean anything: serve a
// page it holds after another machine changed it, and hold writes back.
TEST_F(NetworkFilesTest, TheDoubleKeepsStalePagesAndHeldWritesAsAClientDoes) {
  testing::NfsCacheDouble client(dir_.string(), true);
  const DosHandle h = Open("BOOK.DAT");
  EXPECT_EQ(ReadByte(h, 10), 'a');
  Server(10, "b");
  EXPECT_EQ(ReadByte(h, 10), 'a') << "a page in the cache is served from it";
  ASSERT_EQ(DosLockRegion(h, 0, 1), kDosOk);
  EXPECT_EQ(ReadByte(h, 10), 'b') << "a lock on the file drops its cache";

  WriteByte(h, 20, 'c');
  EXPECT_EQ(OnServer(20), 'a') << "a write stays in the cache";
  ASSERT_EQ(DosUnlockRegion(h, 0, 1), kDosOk);
  EXPECT_EQ(OnServer(20), 'c') << "an unlock of the file sends it";

  WriteByte(h, 30, 'd');
  ASSERT_EQ(DosCommitData(h), kDosOk);
  EXPECT_EQ(OnServer(30), 'd');

  Server(10, "e");
  client.Revalidate();
  EXPECT_EQ(ReadByte(h, 10), 'e');
  DosClose(h);
}

// A lock this station takes on another file (the control file) does not
// refresh the host's cache of this one; the network path must see the
// server and have its writes there before that lock is let go.
TEST_F(NetworkFilesTest, TheNetworkPathSeesTheServerUnderALockOnAnotherFile) {
  struct Case {
    bool direct;
    int way;
  } cases[] = {{true, 1}, {false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direct ? "direct" : "revalidating");
    Server(0, std::string(2 * 4096, 'a'));
    testing::NfsCacheDouble client(dir_.string(), c.direct);
    setenv("QBX_NETWORK_FS", "1", 1);
    DosHandle control = -1;
    ASSERT_EQ(DosCreate("BOOK.DIA", 0, control), kDosOk);
    const DosHandle h = Open("BOOK.DAT");
    ASSERT_TRUE(DosOnNetworkFileSystem(h));
    DosShareSafely(h);
    EXPECT_EQ(DosNetworkWay(h), c.way);

    EXPECT_EQ(ReadByte(h, 10), 'a');
    Server(10, "b");
    ASSERT_EQ(DosLockRegion(control, 0, 1), kDosOk);
    EXPECT_EQ(ReadByte(h, 10), 'b');
    EXPECT_EQ(ReadByte(h, 4096 + 10), 'a');
    WriteByte(h, 20, 'c');
    ASSERT_EQ(DosUnlockRegion(control, 0, 1), kDosOk);
    EXPECT_EQ(OnServer(20), 'c') << "on the server before the lock went";
    DosClose(h);
    DosClose(control);
  }
}

}  // namespace
}  // namespace platform
