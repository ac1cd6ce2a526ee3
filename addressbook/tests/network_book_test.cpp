// Two stations on separate machines sharing one book and its PHONE30 over
// a network file system, each with its own client cache (the NFS-client
// double in each station process): both store new contacts and rewrite
// their own through the address-book library (with their phone book
// entries, as Add and Update store them), answering Y whenever the
// other station holds the book. Without the network-safe path a station
// stores on what its stale cache shows and its writes reach the server
// after its lock is let go: updates are lost. With it, the book and the
// phone book hold exactly what the stations stored, and are sound.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "addressbook/tests/linked_book.h"
#include "isam/index_check.h"
#include "platform/memory_console.h"
#include "platform/testing/nfs_cache_double.h"

namespace book::testing {
namespace {

using namespace firmbook;

enum class Path { kOff, kDirect, kRevalidating };

constexpr int kStations = 2;
constexpr int kChangesPerStation = 60;

// A user who answers Y to every question, at once.
class PatientUser : public platform::MemoryConsole {
 public:
  bool KeyWaiting() override { return true; }
  bool WaitForKey(unsigned) override { return true; }
  std::uint8_t ReadRawKey() override { return 'y'; }
};

std::string SurnameOf(int station, int n) {
  return "St" + std::to_string(station) + "No" + std::to_string(n);
}
std::string CompanyOf(const std::string& surname, int version) {
  return surname + " v" + std::to_string(version);
}

template <typename Call>
void Retried(Call call) {
  for (int tries = 0; tries < 100000; ++tries) {
    call();
    if (isam::DbOk || isam::DbErrorClass() != 2) return;
    usleep(50);
  }
}

// Keys walked in key order.
int KeyCount(isam::FileSet* fs, int keyNo) {
  int count = 0;
  std::int32_t n = 0;
  std::string key;
  isam::DbClearKey(fs, keyNo);
  for (isam::DbNextKey(fs, keyNo, n, key); isam::DbOk; isam::DbNextKey(fs, keyNo, n, key)) ++count;
  return count;
}

class NetworkBookTest : public LinkedBookTest, public ::testing::WithParamInterface<Path> {
 protected:
  // One station: stores and rewrites its own contacts, then writes what it
  // stored ("surname version" lines) and its figures to out.
  // The station starts its changes once go has a byte for it.
  int Station(int index, Path path, int out, int go) {
    setenv("QBX_NETWORK_FS", path == Path::kOff ? "0" : "1", 1);
    platform::testing::NfsCacheDouble client(scratch.path().string(), path == Path::kDirect);
    PatientUser user;
    platform::InstallConsole(&user);
    setenv("QBX_NETKIND", "2", 1);
    isam::DbStartup();
    isam::DbTakeStation(Book.DataDir + "QBXSTN.DAT");
    if (!isam::DbOk || !isam::DbNetStart(true)) return 2;
    isam::DbDonePagePool();
    isam::DbInitPagePool(platform::FreeMemory() / 2);
    // The other station may be opening the book at the same moment.
    Retried([] { isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase); });
    if (isam::DbOk) Retried([] { isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase); });
    if (!isam::DbOk) return 3;
    char start = 0;
    if (::write(out, "+", 1) != 1 || ::read(go, &start, 1) != 1) return 5;

    std::mt19937 rng(3000 + index);
    std::map<std::string, int> mine;
    int staleReads = 0, refused = 0;
    for (int change = 0; change < kChangesPerStation; ++change) {
      if (mine.empty() || rng() % 100 < 40) {
        const std::string surname = SurnameOf(index, change);
        const Record r = Contact({{kSurname, surname}, {kCompany, CompanyOf(surname, 0)}});
        if (StoreNewRecord(r))
          mine[surname] = 0;
        else
          ++refused;
        continue;
      }
      auto it = std::next(mine.begin(), long(rng() % mine.size()));
      const std::string& surname = it->first;
      // Found by its company, as the station last stored it.
      const Record probe =
          Contact({{kSurname, surname}, {kCompany, CompanyOf(surname, it->second)}});
      std::int32_t recNo = 0;
      Record disk{};
      Retried([&] { isam::DbFindKey(Book.AddressSet, 1, recNo, RecordKey(Desc(), probe, 1)); });
      if (isam::DbOk) Retried([&] { isam::DbGetRecordRaw(Book.AddressSet, recNo, disk.data()); });
      if (!isam::DbOk || Text(disk, kCompany) != CompanyOf(surname, it->second)) {
        ++staleReads;
        continue;
      }
      Record edited = disk;
      SetFieldText(Desc(), edited, kCompany, CompanyOf(surname, it->second + 1));
      // As Update saves it: the record, then its phone entry.
      if (StoreChangedRecord(disk, edited, recNo) == StoreResult::kStored && PhoneUpdate(edited))
        ++it->second;
      else
        ++refused;
    }
    CloseBook();
    isam::DbNetStop();
    isam::DbReleaseStation(Book.DataDir + "QBXSTN.DAT");
    std::ostringstream report;
    for (const auto& [surname, version] : mine) report << surname << ' ' << version << '\n';
    report << "- " << staleReads << ' ' << refused << '\n';
    const std::string text = report.str();
    return ::write(out, text.data(), text.size()) == ssize_t(text.size()) ? 0 : 4;
  }
};

TEST_P(NetworkBookTest, TwoStationsStoringIntoOneBookLoseNothing) {
  const Path path = GetParam();
  std::vector<std::pair<pid_t, int>> stations;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  for (int i = 0; i < kStations; ++i) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      close(go[1]);
      _exit(Station(i, path, pipeFds[1], go[0]));
    }
    close(pipeFds[1]);
    stations.emplace_back(pid, pipeFds[0]);
  }
  // Both open before either changes anything, so that their changes meet.
  close(go[0]);
  for (auto [pid, fd] : stations) {
    char ready = 0;
    (void)!read(fd, &ready, 1);
  }
  for (int i = 0; i < kStations; ++i) (void)!write(go[1], "!", 1);
  close(go[1]);

  // What each station says it stored; the fixture's contacts besides.
  std::map<std::string, std::string> stored;
  for (const Record& r : FixtureRecords()) stored[Text(r, kSurname)] = Text(r, kCompany);
  int staleReads = 0, refused = 0, failedStations = 0;
  for (auto [pid, fd] : stations) {
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;) text.append(buf, std::size_t(got));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failedStations;
      ADD_FAILURE() << "station status " << status;
    }
    std::istringstream in(text);
    std::string surname;
    int a = 0, b = 0;
    while (in >> surname >> a) {
      if (surname == "-") {
        in >> b;
        staleReads += a;
        refused += b;
      } else {
        stored[surname] = CompanyOf(surname, a);
      }
    }
  }

  // The book and the phone book on the server.
  ASSERT_TRUE(OpenBook()) << isam::DbError;
  std::map<std::string, std::string> inBook;
  for (const Record& r : Stored()) inBook[Text(r, kSurname)] = Text(r, kCompany);
  std::set<std::string> inPhoneBook;
  for (std::int32_t n = 1; n < isam::DbFileLength(Book.PhoneSet); ++n) {
    PhoneRecord p{};
    isam::DbGetRecordRaw(Book.PhoneSet, n, &p);
    if (isam::DbOk && p.Reserved == 0u)
      inPhoneBook.insert(std::string(reinterpret_cast<const char*>(&p.Name), 25 + 1 + 40 + 1));
  }
  int lost = 0, lostPhone = 0;
  for (const auto& [surname, company] : stored) {
    if (inBook.count(surname) == 0 || inBook[surname] != company) ++lost;
    const PhoneRecord p = PhoneEntryOf(Contact({{kSurname, surname}, {kCompany, company}}));
    if (inPhoneBook.count(std::string(reinterpret_cast<const char*>(&p.Name), 25 + 1 + 40 + 1)) ==
        0)
      ++lostPhone;
  }
  std::string unsound;
  for (int k = 1; k <= 3 && unsound.empty(); ++k) {
    if (k <= 2 && !isam::CheckIndex(Book.AddressSet, k).empty())
      unsound = "book key " + std::to_string(k);
    if (!isam::CheckIndex(Book.PhoneSet, k).empty()) unsound = "phone key " + std::to_string(k);
  }
  if (unsound.empty() && KeyCount(Book.AddressSet, 1) != int(inBook.size()))
    unsound = "book key 1 does not hold the records";
  if (unsound.empty() && KeyCount(Book.PhoneSet, 1) != int(inPhoneBook.size()))
    unsound = "phone key 1 does not hold the entries";

  const char* name[] = {"safe path off", "direct", "revalidating"};
  std::printf(
      "%s: %d stations, %d changes: lost updates %d in the book, %d in the phone book, "
      "stale reads %d, refused %d, failed stations %d%s%s\n",
      name[int(path)], kStations, kStations * kChangesPerStation, lost, lostPhone, staleReads,
      refused, failedStations, unsound.empty() ? "" : ", unsound: ", unsound.c_str());
  RecordProperty("lost_updates", lost + lostPhone);
  if (path == Path::kOff) {
    EXPECT_GT(lost + lostPhone, 0) << "the double did not bite";
  } else {
    EXPECT_EQ(failedStations, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(lostPhone, 0);
    EXPECT_EQ(staleReads, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(unsound, "");
  }
}

std::string PathName(const ::testing::TestParamInfo<Path>& info) {
  const char* name[] = {"SafePathOff", "Direct", "Revalidating"};
  return name[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(OnTheDouble, NetworkBookTest,
                         ::testing::Values(Path::kOff, Path::kDirect, Path::kRevalidating),
                         PathName);

}  // namespace
}  // namespace book::testing
