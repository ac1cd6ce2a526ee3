// Starts while other stations store: eight imports started together into
// one book, and FIRMBOOK started during an import. A station that stores
// holds the sets' open lock for that moment; none of the starts may be
// refused for it.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "firmbook/tests/firmbook_session.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TmuxSession;

class BusyStartE2E : public firmbook::testing::FirmbookSession {
 protected:
  // A comma-delimited file of n contacts whose surnames start with tag.
  fs::path Contacts(const std::string& tag, int n) const {
    fs::path file = root_ / (tag + ".csv");
    std::ofstream out(file);
    for (int i = 0; i < n; ++i)
      out << "\"Mr\",\"First\",\"" << tag << i << "\",\"Company " << i << "\"\r\n";
    return file;
  }
  // qbxsetup import of file, started in the background as a station of
  // kind 2; its process.
  pid_t StartImport(const fs::path& file) const {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(suite_.c_str()) != 0) _exit(127);
      setenv("QBX_NETKIND", "2", 1);
      const std::string errors = file.string() + ".err";
      if (!freopen("/dev/null", "w", stdout) || !freopen(errors.c_str(), "w", stderr)) _exit(127);
      execl(QBX_QBXSETUP_PATH, QBX_QBXSETUP_PATH, "import", file.c_str(), nullptr);
      _exit(127);
    }
    return pid;
  }
  static int ExitOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // How many live records hold text (each contact's surname once).
  std::size_t Count(const std::string& text) const {
    const std::string names = firmbook::testing::FileBytes(Data() / "CNAMES30.DAT");
    std::size_t n = 0;
    for (std::size_t at = names.find(text); at != std::string::npos; at = names.find(text, at + 1))
      ++n;
    return n;
  }
};

TEST_F(BusyStartE2E, EightImportsStartedTogetherAllStore) {
  ASSERT_EQ(Qbxsetup("import " + firmbook::testing::Quoted(Contacts("Seed", 1).string())), 0);
  constexpr int kImports = 8, kLines = 150;
  std::vector<fs::path> files;
  for (int i = 0; i < kImports; ++i)
    files.push_back(Contacts("Imp" + std::to_string(i) + "x", kLines));
  std::vector<pid_t> running;
  for (const fs::path& f : files) running.push_back(StartImport(f));
  for (int i = 0; i < kImports; ++i) {
    EXPECT_EQ(ExitOf(running[i]), 0) << firmbook::testing::FileBytes(files[i].string() + ".err");
  }
  for (int i = 0; i < kImports; ++i) {
    EXPECT_EQ(Count("Imp" + std::to_string(i) + "x"), static_cast<std::size_t>(kLines)) << i;
  }
}

TEST_F(BusyStartE2E, FirmbookStartedDuringAnImportOpensTheBook) {
  ASSERT_EQ(Qbxsetup("import " + firmbook::testing::Quoted(Contacts("Seed", 1).string())), 0);
  const fs::path file = Contacts("Long", 20000);
  const pid_t import = StartImport(file);
  // Until the import has stored a first contact, it holds the book.
  for (int i = 0; i < 200 && Count("Long") == 0; ++i) usleep(20000);
  for (int start = 0; start < 2; ++start) {
    TmuxSession s = Start();
    AtMenu(s);
    Leave(s);
  }
  const bool stillImporting = waitpid(import, nullptr, WNOHANG) == 0;
  EXPECT_EQ(ExitOf(import), 0) << firmbook::testing::FileBytes(file.string() + ".err");
  EXPECT_TRUE(stillImporting) << "the starts came after the import: make it longer";
}

}  // namespace
