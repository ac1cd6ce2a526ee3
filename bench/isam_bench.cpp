// One address-book workload on the engine and on SQLite in the same run:
// N records of 524 bytes with a company key (40) and a surname-and-first-
// name key (20), duplicates allowed; bulk insert, find every record by its
// second key, a full scan in company order reading each record, and the
// deletion of every other record with its keys. Each engine runs the whole
// workload 5 times on fresh files; the median of each phase is printed, and
// last the ratio SQLite time / engine time.
//
// SQLite reads through a mapping of its whole file (mmap_size), as the
// engine reads through a mapping of its files; neither syncs in these
// phases.
//
// Before that last line, in the same run: the locked change against SQLite
// at the same durability (WAL and TRUNCATE, synchronous=FULL); the same
// phases with a pool (and SQLite cache) that holds the whole set, against
// SQLite and against LMDB (LMDB time / engine time); the time of one locked
// change with a 128 MiB pool over that with the default pool (the worse of
// kinds 0 and 2); and the time per operation at 1,000,000 records over that
// at 100,000, both with a pool that holds the set, with the peak resident
// memory of each of those two runs, the same ratio for LMDB, and both
// engines' times per operation at 1,000,000 side by side.
//
//   isam_bench [records] [runs]
//   isam_bench --find-split records     (the find phase taken apart)
//   isam_bench --scale records [lmdb]   (one scale run: seconds per operation)
//   isam_bench --lock-cycle changes 0|2|wal|truncate
//                                       (locked changes alone, for strace -c)
//
// The default pool is the address books' own: half of the free memory
// (QBX_MEMORY_KB, 16 MiB without it). The benchmark raises the free-memory
// figure for itself, so that the larger pools can be built in one process.
//
// With QBX_BENCH_PAGES set, each run also prints per phase the engine's page
// reads and writes and, for both engines, the CPU time in user and system
// mode and the read and write system calls; with QBX_BENCH_ENGINE_ONLY set
// only the engine runs (for profiling it).
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_workload.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/file_set_raw.h"
#include "isam/index_file.h"
#include "isam/page_pool.h"
#include "isam_lock_bench.h"
#include "lmdb_bench.h"
#include "platform/dos_file.h"
#include "platform/testing/scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecordLength = kBenchRecordLength;
constexpr int kPhases = 4;
const char* const kPhaseNames[kPhases] = {"insert", "find", "scan", "delete"};

using Person = BenchPerson;  // keys of at most 40 and 20 characters

// Company and person names built from parts, as an address book holds them:
// many companies share words, many people share a surname.
std::vector<Person> MakePeople(int n) {
  const char* first[] = {"NORTH", "SOUTH", "ATLAS", "BLUE",   "GREEN", "ROYAL", "UNITED", "ALPHA",
                         "METRO", "PRIME", "CROWN", "SILVER", "OAK",   "RIVER", "STAR",   "EAGLE"};
  const char* second[] = {"ENGINEERING", "TRADING", "HOLDINGS", "SYSTEMS", "LOGISTICS",
                          "INSURANCE",   "FOODS",   "PRINTING", "MOTORS",  "TEXTILES",
                          "CHEMICALS",   "ESTATES", "SOFTWARE", "TRAVEL",  "BUILDERS"};
  const char* suffix[] = {"LTD", "PLC", "GMBH", "& CO", "AND SONS", "INTERNATIONAL", "GROUP"};
  const char* syll[] = {"BAR", "KEN", "WOOD", "MIL", "TON", "HAR",  "RIS", "SON",  "FOR", "LEY",
                        "DAN", "BER", "GER",  "MAN", "COL", "LINS", "WAT", "KINS", "ROB", "ERTS"};
  const char* given[] = {"JOHN",   "MARY",  "PETER", "ANNA", "DAVID",   "SUSAN", "MARK",   "HELEN",
                         "PAUL",   "CLARE", "JAMES", "EMMA", "RICHARD", "LUCY",  "THOMAS", "JANE",
                         "GEORGE", "ALICE", "HENRY", "KATE", "SIMON",   "RUTH",  "MARTIN", "SARAH"};
  std::mt19937 rng(1990);
  auto pick = [&](auto& arr) { return arr[rng() % (sizeof arr / sizeof arr[0])]; };
  std::vector<Person> people(n);
  for (Person& p : people) {
    p.company = std::string(pick(first)) + " " + pick(second) + " " + pick(suffix);
    if (rng() % 3 == 0) p.company = std::string(pick(first)) + " " + p.company;
    p.company.resize(std::min<std::size_t>(p.company.size(), 40));
    std::string surname = std::string(pick(syll)) + pick(syll) + (rng() % 2 ? pick(syll) : "");
    p.name = surname + " " + pick(given);
    p.name.resize(std::min<std::size_t>(p.name.size(), 20));
  }
  return people;
}

void MakeRecord(const Person& p, int i, char* rec) {
  MakeBenchRecord(p, i, rec);
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A phase boundary: the time and, for the details, the CPU time, the read
// and write system calls so far (from /proc/self/io) and the engine's page
// transfers. Taken after the clock, the details fall into the phase that
// begins.
struct Sample {
  Clock::time_point at;
  double user = 0, system = 0;
  unsigned long long readCalls = 0, writeCalls = 0;
  isam::PoolCounters pages;
};

bool Detail() {
  return std::getenv("QBX_BENCH_PAGES") != nullptr;
}

Sample Take() {
  Sample s;
  s.at = Clock::now();
  if (!Detail()) return s;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  s.user = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6;
  s.system = double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
  std::ifstream io("/proc/self/io");
  std::string field;
  unsigned long long value = 0;
  while (io >> field >> value) {
    if (field == "syscr:") s.readCalls = value;
    if (field == "syscw:") s.writeCalls = value;
  }
  s.pages = isam::PoolStats();
  return s;
}

// The phase times from the samples at the phase boundaries, and with
// QBX_BENCH_PAGES the details.
void Report(const char* side, const Sample* s, double* t) {
  for (int p = 0; p < kPhases; ++p) {
    const Sample &a = s[p], &b = s[p + 1];
    t[p] = Seconds(a.at, b.at);
    if (!Detail()) continue;
    std::printf("  %-6s %-7s user %6.3f s  sys %6.3f s  read calls %7llu  write calls %7llu", side,
                kPhaseNames[p], b.user - a.user, b.system - a.system, b.readCalls - a.readCalls,
                b.writeCalls - a.writeCalls);
    if (side[0] == 'e') {
      std::printf("  page reads %7llu  writes %7llu  data reads %7llu  writes %7llu",
                  (unsigned long long)(b.pages.reads - a.pages.reads),
                  (unsigned long long)(b.pages.writes - a.pages.writes),
                  (unsigned long long)(b.pages.blockReads - a.pages.blockReads),
                  (unsigned long long)(b.pages.blockWrites - a.pages.blockWrites));
    }
    std::printf("\n");
  }
}

[[noreturn]] void Die(const char* what) {
  (void)std::fprintf(stderr, "isam_bench: %s (engine error %d)\n", what, isam::DbError);
  std::exit(1);
}

// The engine's share of a phase's end: changed pages and headers written,
// as the release of the write lock does it.
void EngineCommit(isam::FileSet* fs) {
  isam::FlushSetPages(fs, false);
  isam::WriteHeader(*fs, 0, 0);
  if (!isam::DbOk) Die("flush");
}

// The workload's file set in dir, made anew and open: company key 1,
// name key 2, both with duplicates.
isam::FileSet* OpenBenchSet(const std::string& name) {
  isam::EraseFileSetFiles(name);
  isam::KeyTable keys{};
  keys[0] = {40, 1};
  keys[1] = {20, 1};
  isam::FileSet* fs = nullptr;
  isam::CreateFileSetRaw(fs, name, kRecordLength, 2, keys);
  if (!isam::DbOk) Die("create");
  isam::CloseFileSetRaw(fs);
  isam::OpenFileSetRaw(fs, name, name, false);
  if (!isam::DbOk) Die("open");
  return fs;
}

// The insert phase: every record with its two keys, then the commit.
void InsertAll(isam::FileSet* fs, const std::vector<Person>& people) {
  using namespace isam::plain;
  char rec[kRecordLength];
  for (int i = 0; i < int(people.size()); ++i) {
    MakeRecord(people[i], i, rec);
    std::int32_t r = 0;
    AddRecord(fs, r, rec);
    AddKey(fs, 1, r, people[i].company);
    AddKey(fs, 2, r, people[i].name);
    if (!isam::DbOk) Die("insert");
  }
  EngineCommit(fs);
}

void RunEngine(const std::string& dir, const std::vector<Person>& people, double* t) {
  using namespace isam::plain;
  const std::string name = platform::DosNameOf(dir) + "\\BENCH";
  isam::FileSet* fs = OpenBenchSet(name);
  const int n = int(people.size());
  char rec[kRecordLength];

  Sample at[kPhases + 1];
  at[0] = Take();
  InsertAll(fs, people);
  at[1] = Take();
  for (int i = 0; i < n; ++i) {
    std::int32_t r = 0;
    FindKey(fs, 2, r, people[i].name);
    if (!isam::DbOk) Die("find");
    GetRecord(fs, r, rec);
    // The record found holds the name searched for (the first of its
    // duplicates, not necessarily record i+1).
    const std::string& wanted = people[i].name;
    if (!isam::DbOk || std::memcmp(rec + 60, wanted.data(), wanted.size()) != 0) Die("find read");
  }
  at[2] = Take();
  ClearKey(fs, 1);
  int seen = 0;
  std::string k;  // the caller's key variable, kept as a program keeps it
  for (;;) {
    std::int32_t r = 0;
    NextKey(fs, 1, r, k);
    if (!isam::DbOk) break;
    GetRecord(fs, r, rec);
    if (!isam::DbOk) Die("scan read");
    ++seen;
  }
  if (isam::DbError != isam::kErrNoNextKey || seen != n) Die("scan");
  at[3] = Take();
  for (int i = 0; i < n; i += 2) {
    const std::int32_t r = i + 1;
    DeleteKey(fs, 1, r, people[i].company);
    DeleteKey(fs, 2, r, people[i].name);
    DeleteRecord(fs, r);
    if (!isam::DbOk) Die("delete");
  }
  EngineCommit(fs);
  at[4] = Take();
  Report("engine", at, t);
  isam::CloseFileSetRaw(fs);
  if (!isam::DbOk) Die("close");
  isam::EraseFileSetFiles(name);
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    (void)std::fprintf(stderr, "isam_bench: sqlite: %s: %s\n", sql, err ? err : "?");
    std::exit(1);
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    (void)std::fprintf(stderr, "isam_bench: sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
    std::exit(1);
  }
  return st;
}

void Step(sqlite3_stmt* st, int expected) {
  int rc = sqlite3_step(st);
  if (rc != expected) {
    (void)std::fprintf(stderr, "isam_bench: sqlite step %d\n", rc);
    std::exit(1);
  }
}

// What SQLite's reads went through: the mapping it was given and the size
// its file reached.
struct SqliteMapping {
  long long mapBytes = 0, fileBytes = 0;
};

// The mapping asked for: room for the whole file, as the engine maps its
// whole files (SQLite caps it at its own largest).
long long SqliteMapAsked(int n) {
  return (long long)n * 2048 + (64ll << 20);
}

long long PragmaNumber(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  long long value = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return value;
}

void RunSqlite(const std::string& dir, const std::vector<Person>& people, long cacheKiB, double* t,
               SqliteMapping* mapping) {
  const std::string file = dir + "/bench.db";
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) Die("sqlite open");
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db, "PRAGMA journal_mode=OFF");
  Exec(db, ("PRAGMA cache_size=-" + std::to_string(cacheKiB)).c_str());
  const int n = int(people.size());
  Exec(db, ("PRAGMA mmap_size=" + std::to_string(SqliteMapAsked(n))).c_str());
  mapping->mapBytes = PragmaNumber(db, "PRAGMA mmap_size");
  Exec(db, "CREATE TABLE person(id INTEGER PRIMARY KEY, company TEXT, name TEXT, body BLOB)");
  Exec(db, "CREATE INDEX person_company ON person(company)");
  Exec(db, "CREATE INDEX person_name ON person(name)");
  char rec[kRecordLength];

  Sample at[kPhases + 1];
  at[0] = Take();
  Exec(db, "BEGIN");
  sqlite3_stmt* ins = Prepare(db, "INSERT INTO person VALUES(?,?,?,?)");
  for (int i = 0; i < n; ++i) {
    MakeRecord(people[i], i, rec);
    sqlite3_bind_int(ins, 1, i + 1);
    sqlite3_bind_text(ins, 2, people[i].company.c_str(), int(people[i].company.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, people[i].name.c_str(), int(people[i].name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(ins, 4, rec, kRecordLength, SQLITE_STATIC);
    Step(ins, SQLITE_DONE);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  at[1] = Take();
  mapping->fileBytes = PragmaNumber(db, "PRAGMA page_count") * PragmaNumber(db, "PRAGMA page_size");
  Exec(db, "BEGIN");
  sqlite3_stmt* find =
      Prepare(db, "SELECT id, body FROM person WHERE name = ? ORDER BY name, id LIMIT 1");
  for (int i = 0; i < n; ++i) {
    sqlite3_bind_text(find, 1, people[i].name.c_str(), int(people[i].name.size()), SQLITE_STATIC);
    Step(find, SQLITE_ROW);
    std::memcpy(rec, sqlite3_column_blob(find, 1), kRecordLength);
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
  Exec(db, "COMMIT");
  at[2] = Take();
  Exec(db, "BEGIN");
  sqlite3_stmt* scan = Prepare(db, "SELECT id, company, body FROM person ORDER BY company, id");
  int seen = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    std::memcpy(rec, sqlite3_column_blob(scan, 2), kRecordLength);
    ++seen;
  }
  sqlite3_finalize(scan);
  Exec(db, "COMMIT");
  if (seen != n) Die("sqlite scan");
  at[3] = Take();
  Exec(db, "BEGIN");
  sqlite3_stmt* del = Prepare(db, "DELETE FROM person WHERE id = ?");
  for (int i = 0; i < n; i += 2) {
    sqlite3_bind_int(del, 1, i + 1);
    Step(del, SQLITE_DONE);
    sqlite3_reset(del);
  }
  sqlite3_finalize(del);
  Exec(db, "COMMIT");
  at[4] = Take();
  sqlite3_close(db);
  std::filesystem::remove(file);
  Report("sqlite", at, t);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Builds the pool anew with about bytes of buffers; returns the buffers.
int UsePool(std::uint64_t bytes) {
  isam::DbDonePagePool();
  const std::uint64_t free = platform::FreeMemory();
  const std::uint64_t keep = free > bytes ? free - bytes : 0;
  const int buffers = isam::DbInitPagePool(std::uint32_t(keep));
  if (!isam::DbOk) Die("page pool");
  return buffers;
}

// Pool bytes that hold a set of n records: its data blocks, both indexes
// with their pages a third empty, and some to spare.
std::uint64_t WholeSetBytes(int n) {
  const std::uint64_t perBlock = sizeof(isam::PageImage) / kRecordLength;
  const std::uint64_t buffers = std::uint64_t(n) / perBlock + std::uint64_t(n) / 20 + 4096;
  return buffers * isam::kPageBufferBytes;
}

// Medians of the four phases over runs of each engine that is asked for.
struct Times {
  double engine[kPhases] = {}, sqlite[kPhases] = {}, lmdb[kPhases] = {};
  SqliteMapping mapping;
};

Times Measure(const std::string& dir, const std::vector<Person>& people, int runs, long cacheKiB,
              bool withEngine, bool withSqlite, bool withLmdb) {
  std::vector<double> engine[kPhases], sqlite[kPhases], lmdb[kPhases];
  SqliteMapping mapping;
  const bool engineOnly = std::getenv("QBX_BENCH_ENGINE_ONLY") != nullptr;
  for (int run = 0; run < runs; ++run) {
    double te[kPhases] = {}, ts[kPhases] = {}, tl[kPhases] = {};
    if (withEngine) RunEngine(dir, people, te);
    if (withSqlite && !engineOnly) RunSqlite(dir, people, cacheKiB, ts, &mapping);
    if (withLmdb && !engineOnly) RunLmdb(dir, people, tl);
    for (int p = 0; p < kPhases; ++p) {
      engine[p].push_back(te[p]);
      sqlite[p].push_back(ts[p]);
      lmdb[p].push_back(tl[p]);
    }
  }
  Times t;
  t.mapping = mapping;
  for (int p = 0; p < kPhases; ++p) {
    t.engine[p] = Median(engine[p]);
    t.sqlite[p] = Median(sqlite[p]);
    t.lmdb[p] = Median(lmdb[p]);
  }
  return t;
}

// Peak resident memory of the process so far, in MiB.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// The time of one locked change, the median of three measures of 5000: the
// two pools are compared in figures of about 20 us each.
double MedianChange(const std::string& dir, bool shared) {
  std::vector<double> micros;
  for (int i = 0; i < 3; ++i) micros.push_back(ChangeMicros(dir, 5000, shared));
  return Median(micros);
}

void PrintMapping(const SqliteMapping& m) {
  std::printf("sqlite reads through a mapping: mmap_size %.1f MiB, file %.1f MiB\n",
              double(m.mapBytes) / (1 << 20), double(m.fileBytes) / (1 << 20));
}

void PrintRatio(const char* label, const double* over, const double* under) {
  std::printf("ratio %s insert=%.2f find=%.2f scan=%.2f delete=%.2f\n", label, over[0] / under[0],
              over[1] / under[1], over[2] / under[2], over[3] / under[3]);
}

// The time per operation at 1,000,000 records over that at 100,000.
void PrintScale(const char* label, const double (&perOp)[2][kPhases]) {
  std::printf("scale%s 1000000/100000 insert=%.2f find=%.2f scan=%.2f delete=%.2f\n", label,
              perOp[1][0] / perOp[0][0], perOp[1][1] / perOp[0][1], perOp[1][2] / perOp[0][2],
              perOp[1][3] / perOp[0][3]);
}

// The time per operation at 1,000,000 records of the engine and of LMDB,
// and LMDB's over the engine's.
void PrintScaleAbsolute(const double* engine, const double* lmdb) {
  std::printf("scale-abs 1000000 us per operation:");
  for (int p = 0; p < kPhases; ++p) {
    std::printf(" %s engine %.3f lmdb %.3f%s", kPhaseNames[p], engine[p] * 1e6, lmdb[p] * 1e6,
                p + 1 < kPhases ? ";" : "\n");
  }
  std::printf("scale-abs 1000000 lmdb/engine insert=%.2f find=%.2f scan=%.2f delete=%.2f\n",
              lmdb[0] / engine[0], lmdb[1] / engine[1], lmdb[2] / engine[2], lmdb[3] / engine[3]);
}

}  // namespace

constexpr int kScaleRuns = 3;

// One scale run of n records: prints the seconds per operation of each
// phase (the median of kScaleRuns) and the peak resident memory in MiB.
// With lmdb, LMDB runs the workload instead of the engine: how a B-tree
// mapped whole into memory fares at the same two sizes on this machine.
int ScaleRun(int n, bool lmdb) {
  unsetenv("QBX_BENCH_PAGES");  // the parent reads numbers only
  platform::GiveMemory(0xFFFFFFFFu - platform::FreeMemory());
  const platform::testing::ScratchDirectory scratch("qbx-scale");
  const std::string dir = scratch.string();
  const std::vector<Person> set = MakePeople(n);
  if (!lmdb) UsePool(WholeSetBytes(n));
  // The median of three runs: one alone swings with whatever else the host
  // does at that moment.
  const Times m = Measure(dir, set, kScaleRuns, 0, !lmdb, false, lmdb);
  const double* t = lmdb ? m.lmdb : m.engine;
  const int deleted = n / 2;  // the delete phase takes every other record
  const double ops[kPhases] = {double(n), double(n), double(n), double(deleted)};
  for (int p = 0; p < kPhases; ++p) std::printf("%.9g ", t[p] / ops[p]);
  std::printf("%.1f\n", PeakResidentMiB());
  if (!lmdb) isam::DbDonePagePool();
  return 0;
}

// The find phase taken apart at n records, the pool holding the set: the
// key search alone, the key search of the same 64 names again and again
// (their pages in the processor's cache), the record read alone (the
// records the searches found) and the two in turn as the find phase does
// them. Prints microseconds per operation, each the median of 9 loops.
int FindSplitRun(int n) {
  using namespace isam::plain;
  platform::GiveMemory(0xFFFFFFFFu - platform::FreeMemory());
  const platform::testing::ScratchDirectory scratch("qbx-split");
  const std::vector<Person> people = MakePeople(n);
  UsePool(WholeSetBytes(n));
  const std::string name = platform::DosNameOf(scratch.string()) + "\\BENCH";
  isam::FileSet* fs = OpenBenchSet(name);
  InsertAll(fs, people);
  std::vector<std::int32_t> found(std::size_t(n), 0);
  char rec[kRecordLength];
  const auto perOp = [&](auto step) {
    std::vector<double> micros;
    for (int loop = 0; loop < 9; ++loop) {
      const auto t0 = Clock::now();
      for (int i = 0; i < n; ++i) step(i);
      micros.push_back(Seconds(t0, Clock::now()) / n * 1e6);
      if (!isam::DbOk) Die("find split");
    }
    return Median(micros);
  };
  const double search = perOp([&](int i) { FindKey(fs, 2, found[i], people[i].name); });
  const double hot = perOp([&](int i) {
    std::int32_t r = 0;
    FindKey(fs, 2, r, people[i % 64].name);
  });
  const double read = perOp([&](int i) { GetRecord(fs, found[i], rec); });
  const double both = perOp([&](int i) {
    std::int32_t r = 0;
    FindKey(fs, 2, r, people[i].name);
    GetRecord(fs, r, rec);
  });
  std::printf("find-split %d search=%.3f hot-search=%.3f read=%.3f search+read=%.3f us\n", n,
              search, hot, read, both);
  isam::CloseFileSetRaw(fs);
  isam::EraseFileSetFiles(name);
  isam::DbDonePagePool();
  return 0;
}

// Only the locked changes of the lock cycle measure, of the engine in kind 0
// or 2 with the default pool or of SQLite with journal wal or truncate, so
// that a system call count (strace -c) is theirs alone: prints the
// microseconds and the read and write calls per change.
int LockCycleRun(int changes, const std::string& kind) {
  const std::uint64_t defaultPoolBytes = std::uint64_t(platform::FreeMemory()) / 2;
  platform::GiveMemory(0xFFFFFFFFu - platform::FreeMemory());
  UsePool(defaultPoolBytes);
  const platform::testing::ScratchDirectory scratch("qbx-lock");
  const Sample a = Take();
  const double micros = kind == "wal" ? SqliteChangeMicros(scratch.string(), changes, "WAL")
                        : kind == "truncate"
                            ? SqliteChangeMicros(scratch.string(), changes, "TRUNCATE")
                            : ChangeMicros(scratch.string(), changes, kind == "2");
  const Sample b = Take();
  std::printf("lock-cycle %s: %d changes, %.1f us, read calls %.2f, write calls %.2f each\n",
              kind.c_str(), changes, micros, double(b.readCalls - a.readCalls) / changes,
              double(b.writeCalls - a.writeCalls) / changes);
  isam::DbDonePagePool();
  return 0;
}

int Run(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--lock-cycle") == 0 && std::atoi(argv[2]) > 0) {
    const std::string kind = argv[3];
    if (kind == "0" || kind == "2" || kind == "wal" || kind == "truncate") {
      setenv("QBX_BENCH_PAGES", "1", 1);  // the read and write calls
      return LockCycleRun(std::atoi(argv[2]), kind);
    }
  }
  if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "lmdb") == 0)) &&
      std::strcmp(argv[1], "--scale") == 0)
    return ScaleRun(std::atoi(argv[2]), argc == 4);
  if (argc == 3 && std::strcmp(argv[1], "--find-split") == 0 && std::atoi(argv[2]) >= 64)
    return FindSplitRun(std::atoi(argv[2]));
  const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (n < 2 || runs < 1) {
    (void)std::fprintf(stderr,
                       "usage: isam_bench [records] [runs] | --find-split records"
                       " | --scale records [lmdb] | --lock-cycle changes 0|2|wal|truncate\n");
    return 2;
  }
  // The address books' pool: half of the free memory as the user set it.
  const std::uint64_t defaultPoolBytes = std::uint64_t(platform::FreeMemory()) / 2;
  platform::GiveMemory(0xFFFFFFFFu - platform::FreeMemory());
  std::optional<platform::testing::ScratchDirectory> scratch(std::in_place, "qbx-bench");
  const std::string dir = scratch->string();

  const int buffers = UsePool(defaultPoolBytes);
  const long cacheKiB = long(buffers) * isam::kPageBufferBytes / 1024;
  std::printf("records %d, runs %d, engine pool %d buffers, sqlite cache %ld KiB\n", n, runs,
              buffers, cacheKiB);

  const std::vector<Person> people = MakePeople(n);
  const Times pool = Measure(dir, people, runs, cacheKiB, true, true, false);
  PrintMapping(pool.mapping);
  double ratio[kPhases];
  for (int p = 0; p < kPhases; ++p) {
    ratio[p] = pool.sqlite[p] / pool.engine[p];
    std::printf("%-7s engine %8.3f s   sqlite %8.3f s\n", kPhaseNames[p], pool.engine[p],
                pool.sqlite[p]);
  }
  RunLockBench(dir, 5000);
  const double change8[2] = {MedianChange(dir, false), MedianChange(dir, true)};

  const std::uint64_t wholeBytes = WholeSetBytes(n);
  const int wholeBuffers = UsePool(wholeBytes);
  const long wholeKiB = long(wholeBuffers) * isam::kPageBufferBytes / 1024;
  const Times whole = Measure(dir, people, runs, wholeKiB, true, true, true);
  PrintMapping(whole.mapping);
  std::printf("whole set (pool %d buffers):", wholeBuffers);
  for (int p = 0; p < kPhases; ++p) {
    std::printf(" %s engine %.3f sqlite %.3f lmdb %.3f s%s", kPhaseNames[p], whole.engine[p],
                whole.sqlite[p], whole.lmdb[p], p + 1 < kPhases ? ";" : "\n");
  }

  UsePool(128ull << 20);
  const double change128[2] = {MedianChange(dir, false), MedianChange(dir, true)};
  std::printf(
      "locked change: pool 8 MiB kind 0 %.1f us, kind 2 %.1f us; pool 128 MiB kind 0 %.1f "
      "us, kind 2 %.1f us\n",
      change8[0], change8[1], change128[0], change128[1]);

  isam::DbDonePagePool();
  scratch.reset();

  // Scale: the engine alone, the pool holding the set, each size in a
  // process of its own so that its peak memory is its own.
  // The same for LMDB, as a measure of what the machine's caches allow.
  double perOp[2][kPhases], lmdbPerOp[2][kPhases];
  double peak[2], lmdbPeak[2];
  const int sizes[2] = {100000, 1000000};
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto scale = [&](int s, const char* engine, double* perOpOut, double& peakOut) {
    const std::string command = "'" + self + "' --scale " + std::to_string(sizes[s]) + engine;
    FILE* child = popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%lf %lf %lf %lf %lf", &perOpOut[0], &perOpOut[1],
                              &perOpOut[2], &perOpOut[3], &peakOut) != 5) {
      Die("scale run");
    }
    pclose(child);
  };
  const bool engineOnly = std::getenv("QBX_BENCH_ENGINE_ONLY") != nullptr;
  for (int s = 0; s < 2; ++s) scale(s, "", perOp[s], peak[s]);
  if (!engineOnly) {
    for (int s = 0; s < 2; ++s) scale(s, " lmdb", lmdbPerOp[s], lmdbPeak[s]);
  }
  for (int s = 0; s < 2; ++s) {
    std::printf("peak resident %d records: %.0f MiB\n", sizes[s], peak[s]);
  }
  if (!engineOnly) {
    PrintScale(" lmdb", lmdbPerOp);
    PrintScaleAbsolute(perOp[1], lmdbPerOp[1]);
  }

  PrintRatio("whole-set", whole.sqlite, whole.engine);
  PrintRatio("lmdb", whole.lmdb, whole.engine);
  // The worse of the two kinds.
  std::printf("ratio lock-cycle pool128/pool8=%.2f\n",
              std::max(change128[0] / change8[0], change128[1] / change8[1]));
  PrintScale("", perOp);
  std::printf("ratio insert=%.2f find=%.2f scan=%.2f delete=%.2f\n", ratio[0], ratio[1], ratio[2],
              ratio[3]);
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "isam_bench: %s\n", e.what());
    return 1;
  }
}
