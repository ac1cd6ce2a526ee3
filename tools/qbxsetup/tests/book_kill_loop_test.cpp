// Imports killed at random moments, in both books: after each kill
// `qbxsetup rebuild` restores the book, its check of the address set, the
// link-slot file and the phone entries finds them in agreement, and every
// line stored before is there once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "isam/database.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 100;
// Several batches, so that the kills land inside a batch's lock cycle and
// between batches, not only before the first or after the last.
constexpr int kLinesPerImport = 300;
// The book starts afresh every so many kills, so that each rebuild stays
// small and the loop's time goes into the kills.
constexpr int kKillsPerBook = 3;

struct Book {
  const char* name;
  const char* set;  // the address set in the data directory
  bool home;
  // A line of the book's import file holding token in the field of key 1.
  std::string (*line)(const std::string& token);
};

void PrintTo(const Book& book, std::ostream* os) {
  *os << book.name;
}

std::string FirmLine(const std::string& token) {
  return "\"\",\"Anna\",\"Smith\",\"" + token +
         "\",\"1 High St\",\"\",\"Town\",\"\",\"AB1 2CD\"\r\n";
}
std::string HomeLine(const std::string& token) {
  return "\"" + token +
         "\",\"Smith\",\"\",\"1 High St\",\"\",\"Town\",\"\",\"AB1 2CD\",\"0123\",\"\"\r\n";
}

class BookKillLoopTest : public ::testing::TestWithParam<Book> {
 protected:
  void SetUp() override {
    setenv("QBX_NETKIND", "0", 1);
    ASSERT_EQ(Run({"init", suite().string()}, true).first, 0);
  }

  fs::path suite() const { return scratch.path() / "S"; }

  // Starts qbxsetup in the suite with args (output to files in the
  // scratch directory); waits when wait is set, else kills it after
  // killAfter.
  std::pair<int, std::string> Run(std::vector<std::string> args, bool wait,
                                  std::chrono::microseconds killAfter = {}) const {
    const fs::path out = scratch.path() / "out";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(fs::exists(suite()) ? suite().c_str() : scratch.path().c_str()) != 0) _exit(127);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(o, 2);
      std::vector<char*> argv{const_cast<char*>(QBXSETUP_PATH)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(QBXSETUP_PATH, argv.data());
      _exit(127);
    }
    if (!wait) {
      std::this_thread::sleep_for(killAfter);
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out, std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(in), {})};
  }

  std::vector<std::string> BookArgs(std::vector<std::string> args) const {
    if (GetParam().home) args.push_back("--home");
    return args;
  }

  // The keys 1 of the book's live records, as the engine reads them.
  std::multiset<std::string> Stored() const {
    std::multiset<std::string> keys;
    isam::DbStartup();
    isam::DbInitPagePool(0);
    isam::FileSet* set = nullptr;
    isam::DbOpenFileSet(set, platform::DosNameOf((suite() / "DATA" / GetParam().set).string()));
    EXPECT_TRUE(isam::DbOk) << isam::DbError;
    if (isam::DbOk) {
      isam::DbClearKey(set, 1);
      for (;;) {
        std::int32_t recNo = 0;
        std::string key;
        isam::DbNextKey(set, 1, recNo, key);
        if (!isam::DbOk) break;
        keys.insert(key);
      }
      isam::DbCloseFileSet(set);
    }
    isam::DbDonePagePool();
    return keys;
  }

  platform::testing::ScratchDirectory scratch{"kill-loop"};
};

TEST_P(BookKillLoopTest, EveryKilledImportIsRestoredWithNothingLostOrDoubled) {
  const Book& book = GetParam();
  std::mt19937 random(20240530);
  std::set<std::string> before;
  int rebuiltFromRefused = 0, stored = 0;
  // The kills are spread over the time a whole import takes here (start,
  // batches and end), measured once on a book of the same size.
  const fs::path file = scratch.path() / "import.csv";
  {
    std::ofstream out(file, std::ios::binary);
    for (int n = 0; n < kLinesPerImport; ++n) out << book.line("T" + std::to_string(n));
  }
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(BookArgs({"import", file.string()}), true).first, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const int killWindow = static_cast<int>(whole.count() * 5 / 4);
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    if (round % kKillsPerBook == 0) {
      for (const auto& f : fs::directory_iterator(suite() / "DATA")) {
        if (f.path().filename() != "CACFG30.DAT") fs::remove_all(f.path());
      }
      before.clear();
    }
    {
      std::ofstream out(file, std::ios::binary);
      for (int n = 0; n < kLinesPerImport; ++n) {
        out << book.line("K" + std::to_string(round) + "X" + std::to_string(n));
      }
    }
    const auto killAfter =
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, killWindow)(random));
    Run(BookArgs({"import", file.string()}), false, killAfter);

    const auto [code, report] = Run(BookArgs({"rebuild"}), true);
    ASSERT_EQ(code, 0) << report;
    if (report.find("nothing to rebuild") != std::string::npos) continue;
    if (report.find("PHONE30 rebuilt") != std::string::npos) ++rebuiltFromRefused;
    const std::multiset<std::string> keys = Stored();
    const std::set<std::string> once(keys.begin(), keys.end());
    ASSERT_EQ(once.size(), keys.size()) << "a line stored twice";
    for (const std::string& key : before) ASSERT_EQ(once.count(key), 1u) << key << " lost";
    stored += static_cast<int>(once.size() - before.size());
    before = once;
  }
  // The loop met the states it is about: some kills inside a store.
  EXPECT_GT(stored, 0);
  RecordProperty("phone_rebuilds", rebuiltFromRefused);
  std::cout << book.name << ": " << kKills << " kills, " << stored << " lines stored, "
            << rebuiltFromRefused << " times PHONE30 rebuilt\n";
}

INSTANTIATE_TEST_SUITE_P(BothBooks, BookKillLoopTest,
                         ::testing::Values(Book{"FIRMBOOK", "CNAMES30", false, FirmLine},
                                           Book{"HOMEBOOK", "PNAMES30", true, HomeLine}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
