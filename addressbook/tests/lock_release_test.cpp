// Two stations on one book (network kind 2, real locks): this process
// stores, another station in a child process tries the write lock at the
// moment this one shows a message. No station waits on a lock held across
// a message, and a question asked because of another station's lock takes
// only keys pressed after it appeared.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "addressbook/lock_retry.h"
#include "addressbook/phone_book.h"
#include "addressbook/saving.h"
#include "addressbook/tests/book_fixture.h"
#include "addressbook/tests/lock_holder.h"

namespace book::testing {
namespace {

using namespace firmbook;

// Another station with the book open: on each request it tries the write
// lock on both sets once and says whether it got it.
class ProbeStation {
 public:
  ProbeStation(const std::string& stationFile, const std::string& names, const std::string& phone) {
    int ask[2], answer[2];
    if (pipe(ask) != 0 || pipe(answer) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ask[1]);
      close(answer[0]);
      setenv("QBX_NETKIND", "2", 1);
      isam::DbStartup();
      isam::DbTakeStation(stationFile);
      isam::DbNetStart(true);
      // The pool this process had before the fork is not this station's.
      isam::DbDonePagePool();
      isam::DbInitPagePool(platform::FreeMemory() / 2);
      isam::FileSet *a = nullptr, *p = nullptr;
      isam::DbOpenFileSet(p, phone);
      if (isam::DbOk) isam::DbOpenFileSet(a, names);
      char ok = isam::DbOk ? 'y' : 'n';
      (void)!write(answer[1], &ok, 1);
      char request = 0;
      while (read(ask[0], &request, 1) == 1) {
        isam::DbLockAll();
        ok = isam::DbOk ? 'y' : 'n';
        isam::DbUnlockAll();
        (void)!write(answer[1], &ok, 1);
      }
      _exit(0);
    }
    close(ask[0]);
    close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
    char ok = 0;
    open_ = read(answer_, &ok, 1) == 1 && ok == 'y';
  }
  ~ProbeStation() {
    if (pid_ <= 0) return;
    close(ask_);
    close(answer_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ProbeStation(const ProbeStation&) = delete;
  ProbeStation& operator=(const ProbeStation&) = delete;

  bool Open() const { return open_; }
  // True when the station got the write lock just now.
  bool TryWriteLock() const {
    char ok = 'r';
    return write(ask_, &ok, 1) == 1 && read(answer_, &ok, 1) == 1 && ok == 'y';
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1, answer_ = -1;
  bool open_ = false;
};

// At every message shown for its three seconds, the other station tries
// the write lock; what it met is kept with the message.
class ProbingConsole : public common::testing::RecordingConsole {
 public:
  void Delay(unsigned ms) override {
    if (ms == common::kMessageWaitMs && probe)
      lockedOut.push_back({TrimRow(), !probe->TryWriteLock()});
    RecordingConsole::Delay(ms);
  }
  std::string TrimRow() const { return common::TrimRight(RowText(common::kMessageRow)); }
  const ProbeStation* probe = nullptr;
  std::vector<std::pair<std::string, bool>> lockedOut;
};

class LockReleaseTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    if (HasFatalFailure()) return;
    platform::InstallConsole(&console);
    // The book as two stations share it: closed, then opened again in kind 2.
    isam::DbCloseFileSet(Book.AddressSet);
    isam::DbDonePagePool();
    isam::DbNetStop();
    setenv("QBX_NETKIND", "2", 1);
    isam::DbStartup();
    stationFile = Book.DataDir + "QBXSTN.DAT";
    isam::DbTakeStation(stationFile);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    ASSERT_TRUE(isam::DbNetStart(true));
    ASSERT_GT(isam::DbInitPagePool(0), 0);
    Book.PhoneLinkOn = true;
    Book.PhoneDir = Book.DataDir;
    Book.PhoneBase = Book.DataDir + std::string(kPhoneBookFile);
    isam::KeyTable keys{};
    keys[0] = {25, 1};
    keys[1] = {40, 1};
    keys[2] = {50, 0};
    isam::DbCreateFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength, 3, keys);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  }
  void TearDown() override {
    isam::DbUnlockAll();
    if (Book.PhoneSet) isam::DbCloseFileSet(Book.PhoneSet);
    isam::DbReleaseStation(stationFile);
    platform::InstallConsole(&keys);
    BookTest::TearDown();
    setenv("QBX_NETKIND", "0", 1);
  }

  ProbingConsole console;
  std::string stationFile;
};

TEST_F(LockReleaseTest, APhoneBookErrorIsShownWithTheLockReleased) {
  // Key 3 of the first record's slot leads to an entry the phone book does
  // not hold: the phone step fails reading it.
  Record first = Contact({{kSurname, "Smith"}, {kCompany, "Acme Ltd"}});
  SetLinkSlot(first, 0);
  isam::DbLockAll();
  isam::DbAddKey(Book.PhoneSet, 3, 999, PhoneKey(PhoneEntryOf(first), 3));
  isam::DbUnlockAll();
  ASSERT_TRUE(isam::DbOk) << isam::DbError;

  ProbeStation other(stationFile, Book.NamesBase, Book.PhoneBase);
  ASSERT_TRUE(other.Open());
  console.probe = &other;
  EXPECT_TRUE(StoreNewRecord(first)) << "the record is stored without its phone entry";
  console.probe = nullptr;

  ASSERT_FALSE(console.lockedOut.empty()) << "no message was shown";
  EXPECT_EQ(console.lockedOut[0].first.rfind("  Error  : ", 0), 0u) << console.lockedOut[0].first;
  for (const auto& [message, lockedOut] : console.lockedOut)
    EXPECT_FALSE(lockedOut) << "the other station was locked out during \"" << message << "\"";
  EXPECT_TRUE(other.TryWriteLock());
}

TEST_F(LockReleaseTest, TheInUseQuestionTakesOnlyKeysPressedAfterIt) {
  WriteLockHolder holder(stationFile, Book.NamesBase);
  ASSERT_TRUE(holder.Holding());
  // "n" typed on into the record before the question could be seen, then
  // Esc once it stands on the message line.
  console.Type("n");
  console.Idle(50);
  console.Press(common::kKeyEsc);
  EXPECT_FALSE(LockForWrite());
  EXPECT_TRUE(console.ScriptEmpty()) << "the typed-ahead letter answered the question";
  ASSERT_FALSE(console.screensAtKeys.empty());
  std::string row25;
  for (int i = 0; i < 80; ++i)
    row25 += static_cast<char>(console.screensAtKeys.back()[24 * 160 + 2 * i]);
  EXPECT_EQ(common::TrimRight(row25), " " + std::string(kFileInUse));
}

}  // namespace
}  // namespace book::testing
