// The real HOMEBOOK as several stations under tmux: a station stopped
// while it writes a phone entry (the book's change already finished) and
// killed inside a store, the book restored with "/BX"; two stations of
// kind 2 meeting each other's changes and locks; a second station of kind
// 0 refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addressbook/tests/lock_holder.h"
#include "homebook/tests/homebook_session.h"
#include "isam/index_check.h"

namespace homebook {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the fixture and its helpers
using std::chrono::milliseconds;

constexpr int kDirtyByte = 20;  // set while a station has changed the set under its lock

class HomebookStationsE2E : public HomebookE2E {
 protected:
  void SetUp() override {
    HomebookE2E::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(root_ / "HOME");
  }
  fs::path Book() const { return root_ / "HOME"; }

  // The program in the pane: the child of the pane's shell.
  static pid_t ProgramPid(TmuxSession& s) {
    std::string shell =
        s.Tmux({"display-message", "-p", "-t", "qbx:0.0", "#{pane_pid}"}).value_or("");
    shell = shell.substr(0, shell.find_first_of("\r\n"));
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }
  static bool Stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');  // the state follows the name
    return end == std::string::npos || line.compare(end + 2, 1, "T") == 0;
  }
  static char ByteAt(int fd, off_t at) {
    char c = 0;
    return pread(fd, &c, 1, at) == 1 ? c : 0;
  }
  // Stops program at a moment when the set whose data file is open as
  // marked is marked changed, once the book (open as book) holds a few
  // records to restore; false when no such moment came within a minute.
  static bool StopWhileMarked(pid_t program, int marked, int book) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      struct stat st {};
      if (ByteAt(marked, kDirtyByte) == 0 || fstat(book, &st) != 0 || st.st_size < 20 * 409) {
        usleep(100);
        continue;
      }
      kill(program, SIGSTOP);
      // The signal takes a moment to land; only a stopped program cannot
      // clear the byte after it is read.
      while (!Stopped(program)) usleep(100);
      if (ByteAt(marked, kDirtyByte) != 0) return true;
      kill(program, SIGCONT);
    }
    return false;
  }
  static std::string Phone(TmuxSession& s) { return HomeNoOnScreen(s); }
};

TEST_F(HomebookStationsE2E, KilledInsideAStoreIsRefusedUntilRestoredWithBX) {
  {
    std::ofstream csv(Book() / "MANY.CSV", std::ios::binary);
    for (int i = 0; i < 400; ++i)
      csv << "\"Name" << i << "\",\"Kin" << i << "\",\"\",\"" << i << " Long Road\"\r\n";
  }
  {
    TmuxSession s = Home();
    AtMenu(s);
    s.SendText("t");
    ASSERT_TRUE(s.WaitForText("Import ASCII file")) << s.ScreenText();
    s.SendText("i");
    ASSERT_TRUE(s.WaitForText("File Name:")) << s.ScreenText();
    s.SendText("C:\\HOME\\MANY.CSV");
    s.SendKeys({"Enter"});

    const pid_t program = ProgramPid(s);
    ASSERT_GT(program, 0);
    const int book = open((Book() / "PNAMES30.DAT").c_str(), O_RDONLY);
    const int phone = open((root_ / "suite" / "DATA" / "PHONE30.DAT").c_str(), O_RDONLY);
    ASSERT_GE(book, 0);
    ASSERT_GE(phone, 0);
    // Stopped while it writes a phone entry: the book's own change is
    // finished by then, its lock released.
    ASSERT_TRUE(StopWhileMarked(program, phone, book)) << s.ScreenText();
    EXPECT_EQ(ByteAt(book, kDirtyByte), 0);
    kill(program, SIGCONT);
    // Stopped while its store has the book marked changed, then killed.
    ASSERT_TRUE(StopWhileMarked(program, book, book)) << s.ScreenText();
    kill(program, SIGKILL);
    close(book);
    close(phone);
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  }
  {
    TmuxSession s = Home();
    ASSERT_TRUE(s.WaitForText("Files could not be opened. Program aborting.")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForExit(milliseconds(15000))) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
  }
  {
    TmuxSession s = Home({"/DC:\\HOME", "/BX"});
    ASSERT_TRUE(s.WaitForExit(milliseconds(30000))) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
  }

  // Every record stored is back in both keys, and the book is sound.
  const auto byFirst = ReadInKeyOrder(DosName(Book() / "PNAMES30"), 409, 1);
  const auto bySurname = ReadInKeyOrder(DosName(Book() / "PNAMES30"), 409, 2);
  ASSERT_GT(byFirst.size(), 0u);
  EXPECT_EQ(bySurname.size(), byFirst.size());
  for (const Stored& r : byFirst) {
    const HomeRecord h = AsHomeRecord(r.bytes);
    EXPECT_EQ(r.key, "NAME" + h.Surname.str().substr(3));
  }
  isam::DbStartup();
  isam::DbInitPagePool(0);
  isam::FileSet* set = nullptr;
  isam::DbOpenFileSet(set, DosName(Book() / "PNAMES30"));
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  EXPECT_EQ(isam::DbUsedRecords(set), static_cast<std::int32_t>(byFirst.size()));
  EXPECT_TRUE(isam::CheckDataFile(set).empty());
  EXPECT_TRUE(isam::CheckIndex(set, 1).empty());
  EXPECT_TRUE(isam::CheckIndex(set, 2).empty());
  isam::DbCloseFileSet(set);
  isam::DbDonePagePool();

  TmuxSession s = Home();
  AtMenu(s);
  const std::string count = std::to_string(byFirst.size());
  EXPECT_EQ(CountOnScreen(s), " " + std::string(5 - count.size(), ' ') + count + " records");
  Command(s, "n");
  EXPECT_EQ(FirstOnScreen(s), "Name0");
  Leave(s);
}

TEST_F(HomebookStationsE2E, TwoStationsOfKind2MeetEachOthersChangesAndLocks) {
  TmuxSession a = Home();
  AtMenu(a);
  Add(a, {{"Anna", "Smith", "", "", "", "", "", "", "0123"}, {"Bert", "Jones"}});
  TmuxSession b = Home();
  AtMenu(b);
  Command(a, "n");
  Command(b, "n");
  ASSERT_EQ(FirstOnScreen(b), "Anna");

  // B edits while A saves; B's save meets A's version and N shows it.
  b.SendText("u");
  ASSERT_TRUE(b.WaitForText("F2-Accept")) << b.ScreenText();
  for (int i = 1; i < kHomeNo; ++i) b.SendKeys({"Tab"});
  b.SendText("222");
  UpdateHomeNo(a, "111");
  b.SendKeys({"F2"});
  ASSERT_TRUE(b.WaitForText("Entry has been modified by another user, Overwrite ?"))
      << b.ScreenText();
  b.SendText("n");
  ASSERT_TRUE(b.WaitForTextGone("Overwrite ?")) << b.ScreenText();
  ASSERT_TRUE(b.WaitStable()) << b.ScreenText();
  EXPECT_EQ(Phone(b), "111");  // B edits A's version now
  b.SendKeys({"Escape"});
  AtMenu(b);

  // Y stores B's edit over A's.
  b.SendText("u");
  ASSERT_TRUE(b.WaitForText("F2-Accept")) << b.ScreenText();
  for (int i = 1; i < kHomeNo; ++i) b.SendKeys({"Tab"});
  b.SendKeys({"C-y"});
  b.SendText("444");
  UpdateHomeNo(a, "333");
  b.SendKeys({"F2"});
  ASSERT_TRUE(b.WaitForText("Entry has been modified by another user, Overwrite ?"))
      << b.ScreenText();
  b.SendText("y");
  AtMenu(b);
  Command(a, "n");
  Command(a, "p");
  EXPECT_EQ(FirstOnScreen(a), "Anna");
  EXPECT_EQ(Phone(a), "444");

  // A third station holding the book's write lock: A's store asks the
  // in-use question and, answered N, stores nothing.
  {
    book::testing::WriteLockHolder holder(DosName(root_ / "suite" / "DATA") + "\\QBX_WS.LOG",
                                          DosName(Book() / "PNAMES30"));
    ASSERT_TRUE(holder.Holding());
    a.SendKeys({"IC"});
    ASSERT_TRUE(a.WaitForText("F2-Accept")) << a.ScreenText();
    a.SendText("Carl");
    a.SendKeys({"F2"});
    ASSERT_TRUE(a.WaitForText("The file is currently in use. Try again (Y/N) ?")) << a.ScreenText();
    a.SendText("n");
    ASSERT_TRUE(a.WaitForTextGone("Try again")) << a.ScreenText();
    a.SendKeys({"Escape"});
    AtMenu(a);
    EXPECT_EQ(CountOnScreen(a), "     2 records");
  }

  // A deletes what B is editing.
  b.SendText("u");
  ASSERT_TRUE(b.WaitForText("F2-Accept")) << b.ScreenText();
  b.SendText("x");
  do Command(a, "n");
  while (FirstOnScreen(a) != "Anna");
  DeleteShown(a, "     1 record  ");
  b.SendKeys({"F2"});
  ASSERT_TRUE(b.WaitForText("Record deleted by other user. Continuing...")) << b.ScreenText();
  AtMenu(b);
  EXPECT_EQ(CountOnScreen(b), "     1 record ");
  Leave(a);
  Leave(b);

  // The link slots: Anna's freed by the delete, Bert's claimed, and the
  // one claimed for Carl given back when nothing was stored.
  const std::string erased = std::string("\x08\x91") + " Erased";
  const std::string unused = std::string("\x08\x91") + " UnUsed";
  EXPECT_EQ(FileBytes(Book() / "PLINKREC.DAT"), erased + unused + erased);

  // The phone book holds Bert's entry alone.
  const auto entries = ReadInKeyOrder(DosName(root_ / "suite" / "DATA" / "PHONE30"), 202, 3);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(AsPhoneRecord(entries[0].bytes).Company.str(), "Bert");
}

TEST_F(HomebookStationsE2E, SingleUserKindRefusesASecondStation) {
  TmuxSession a = Home({"/DC:\\HOME"}, "0");
  AtMenu(a);
  Add(a, {{"Anna", "Smith"}});
  const std::string before = FileBytes(Book() / "PNAMES30.DAT");
  {
    TmuxSession b = Home({"/DC:\\HOME"}, "0");
    ASSERT_TRUE(b.WaitForText("Phone book in use by another station. Program aborting."))
        << b.ScreenText();
    ASSERT_TRUE(b.WaitForExit(milliseconds(15000))) << b.ScreenText();
    EXPECT_EQ(b.ExitCode(), 0);
  }
  EXPECT_EQ(FileBytes(Book() / "PNAMES30.DAT"), before);
  Leave(a);
}

}  // namespace
}  // namespace homebook
