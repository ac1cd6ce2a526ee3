/*
 * Times one workload on the ISAM engine and on SQLite, then prints microseconds per operation and
 * ratios between them. TimeEngine and TimeSqlite both build a fresh store in the scratch
 * directory, write n records with text from Company and Person, look up companies among them and
 * erase the store. InKind starts the engine in the wanted mode around a measurement, so TimeEngine
 * has to run inside it. Engine failures show in the globals DbOk and DbError, and a detected
 * failure ends the process.
 */
#include "isam_lock_bench.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "isam/database.h"
#include "platform/dos_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLength = 524;
// SQLite's mapping: far more than the file of the measure ever holds.
constexpr long long kSqliteMapBytes = 256ll << 20;

// std::exit runs no destructors of locals and no later cleanup, so a failed run leaves its files
// in the scratch directory; the next run erases them before it creates its own.
[[noreturn]] void Fail(const char* what) {
  (void)std::fprintf(stderr, "isam_bench: lock cycle: %s (engine error %d)\n", what, isam::DbError);
  std::exit(1);
}

// Scatters consecutive i over the key range, so inserts do not arrive in key order: 12 gives
// 95028, 13 wraps to 2944. Values are distinct for i below 100003. The product must fit an int,
// which holds up to i = 271181.
std::string Company(int i) {
  return "COMPANY " + std::to_string(i * 7919 % 100003);
}
// Repeats after 4099 values, so larger runs put duplicates in the second key: 0 and 4099 both give
// "NAME 0".
std::string Person(int i) {
  return "NAME " + std::to_string(i % 4099);
}

// The division is in double, so fractions survive: 50 ms over 1000 operations gives 50.0. n must
// not be 0.
double MicrosEach(Clock::time_point a, Clock::time_point b, int n) {
  return std::chrono::duration<double, std::micro>(b - a).count() / n;
}

// Microseconds per operation, for SQLite runs as well as engine runs.
struct EngineTimes {
  double change = 0, find = 0;
};

// n changes, each in its own write lock; then, with finds, n finds, each
// under the momentary read lock.
EngineTimes TimeEngine(const std::string& dir, int n, bool finds = true) {
  const std::string name = platform::DosNameOf(dir) + "\\LOCKED";
  isam::EraseFileSetFiles(name);
  isam::KeyTable keys{};
  keys[0] = {40, 1};
  keys[1] = {20, 1};
  isam::FileSet* fs = nullptr;
  isam::DbCreateFileSet(fs, name, kLength, 2, keys);
  if (!isam::DbOk) Fail("create");
  std::vector<char> rec(kLength, ' ');
  std::memset(rec.data(), 0, 4);

  EngineTimes t;
  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    isam::DbLockAll();
    std::int32_t r = 0;
    isam::DbAddRecord(fs, r, rec.data());
    isam::DbAddKey(fs, 1, r, Company(i));
    isam::DbAddKey(fs, 2, r, Person(i));
    isam::DbUnlockAll();
    if (!isam::DbOk) Fail("change");
  }
  auto t1 = Clock::now();
  // The seed matches the one in TimeSqlite, so with equal n both sides look up the same companies
  // in the same order. The remainder stays in 0..n-1, so the company sought was added above.
  std::mt19937 rng(7);
  for (int i = 0; finds && i < n; ++i) {
    std::int32_t r = 0;
    isam::DbFindKey(fs, 1, r, Company(int(rng() % unsigned(n))));
    if (!isam::DbOk) Fail("find");
  }
  auto t2 = Clock::now();
  t.change = MicrosEach(t0, t1, n);
  t.find = MicrosEach(t1, t2, n);
  isam::DbCloseFileSet(fs);
  if (!isam::DbOk) Fail("close");
  isam::EraseFileSetFiles(name);
  return t;
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    (void)std::fprintf(stderr, "isam_bench: sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The same with SQLite: each change its own transaction, each find its own
// statement. The commit waits for the disk (synchronous=FULL), as the
// engine's release does; journal is WAL (one machine) or TRUNCATE (the
// journal that also serves a file on a network file system, where WAL's
// shared memory cannot). Reads go through a mapping of the whole file, as
// the engine's do.
EngineTimes TimeSqlite(const std::string& dir, int n, const char* journal) {
  const std::string file = dir + "/locked.db";
  // The side files go too, since a journal or WAL left by an earlier run belongs to the old
  // database. Removing a file that does not exist is no error.
  for (const char* end : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(file + end);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) Fail("sqlite open");
  Exec(db, ("PRAGMA journal_mode=" + std::string(journal)).c_str());
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, ("PRAGMA mmap_size=" + std::to_string(kSqliteMapBytes)).c_str());
  Exec(db, "CREATE TABLE person(id INTEGER PRIMARY KEY, company TEXT, name TEXT, body BLOB)");
  Exec(db, "CREATE INDEX person_company ON person(company)");
  Exec(db, "CREATE INDEX person_name ON person(name)");
  std::vector<char> rec(kLength, ' ');
  sqlite3_stmt *begin, *commit, *ins, *find;
  // IMMEDIATE takes the write lock at the start of the transaction, the counterpart of DbLockAll.
  // Preparing ahead keeps SQL parsing out of the timed loops.
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO person(company, name, body) VALUES(?,?,?)", -1, &ins,
                     nullptr);
  sqlite3_prepare_v2(db, "SELECT id FROM person WHERE company = ? ORDER BY company, id LIMIT 1", -1,
                     &find, nullptr);
  // The reset lets the statement be bound and run again. For the find, which stops at its first
  // row, it also ends the read, so the next find takes its lock anew.
  auto step = [&](sqlite3_stmt* st, int want) {
    if (sqlite3_step(st) != want) Fail(sqlite3_errmsg(db));
    sqlite3_reset(st);
  };

  EngineTimes t;
  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    const std::string c = Company(i), p = Person(i);
    step(begin, SQLITE_DONE);
    // Bindings outlive a reset, while c and p die with the iteration, so SQLite gets its own
    // copies. rec outlives the statement and is never changed, so it can be bound without one.
    sqlite3_bind_text(ins, 1, c.data(), int(c.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, p.data(), int(p.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(ins, 3, rec.data(), kLength, SQLITE_STATIC);
    step(ins, SQLITE_DONE);
    step(commit, SQLITE_DONE);
  }
  auto t1 = Clock::now();
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) {
    const std::string c = Company(int(rng() % unsigned(n)));
    sqlite3_bind_text(find, 1, c.data(), int(c.size()), SQLITE_TRANSIENT);
    step(find, SQLITE_ROW);
  }
  auto t2 = Clock::now();
  t.change = MicrosEach(t0, t1, n);
  t.find = MicrosEach(t1, t2, n);
  // Statements must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY while
  // any remain.
  for (sqlite3_stmt* st : {begin, commit, ins, find}) sqlite3_finalize(st);
  sqlite3_close(db);
  for (const char* end : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(file + end);
  return t;
}

}  // namespace

// Runs measure with the engine started single user (kind 0) or shared
// (kind 2, this process a station of its own).
template <typename F>
auto InKind(const std::string& dir, bool shared, F measure) {
  if (!shared) {
    if (!isam::DbNetStart(false)) Fail("single-user start");
    return measure();
  }
  const std::string stations = platform::DosNameOf(dir) + "\\STATIONS.LOG";
  // The station is taken and the kind set before the shared start; after the measurement the
  // network stops first and the station is released last.
  isam::DbTakeStation(stations);
  if (!isam::DbOk) Fail("station");
  isam::Settings.networkKind = 2;
  if (!isam::DbNetStart(true)) Fail("shared start");
  auto result = measure();
  isam::DbNetStop();
  isam::DbReleaseStation(stations);
  return result;
}

double ChangeMicros(const std::string& dir, int changes, bool shared) {
  // Without finds the lookup loop never runs and the find time is close to zero, so just the
  // change time is returned.
  return InKind(dir, shared, [&] { return TimeEngine(dir, changes, false).change; });
}

double SqliteChangeMicros(const std::string& dir, int changes, const char* journal) {
  return TimeSqlite(dir, changes, journal).change;
}

void RunLockBench(const std::string& dir, int changes) {
  const EngineTimes single = InKind(dir, false, [&] { return TimeEngine(dir, changes); });
  const EngineTimes shared = InKind(dir, true, [&] { return TimeEngine(dir, changes); });
  const EngineTimes wal = TimeSqlite(dir, changes, "WAL");
  const EngineTimes truncate = TimeSqlite(dir, changes, "TRUNCATE");
  std::printf(
      "locked change durability: engine release commits index and data to the disk "
      "(fdatasync), the first change the dirty byte 1; sqlite wal and truncate "
      "synchronous=FULL, mmap_size=%lld\n",
      kSqliteMapBytes);
  std::printf(
      "locked change (%d): kind 0 %.1f us, kind 2 %.1f us, sqlite wal %.1f us, truncate %.1f us\n",
      changes, single.change, shared.change, wal.change, truncate.change);
  std::printf("locked find (%d): kind 2 %.1f us, sqlite wal %.1f us, truncate %.1f us\n", changes,
              shared.find, wal.find, truncate.find);
  // SQLite's time is divided by the engine's, so a value above 1 means the engine was faster: 120
  // us against 40 us prints 3.00.
  std::printf("ratio change kind0/wal=%.2f kind2/truncate=%.2f kind2/wal=%.2f\n",
              wal.change / single.change, truncate.change / shared.change,
              wal.change / shared.change);
  std::printf("ratio find kind2/wal=%.2f kind2/truncate=%.2f\n", wal.find / shared.find,
              truncate.find / shared.find);
}
