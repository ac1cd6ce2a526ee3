/*
 * Times an insert, a lookup by name, a walk in company order and a delete of every second record,
 * each between two neighbouring clock readings in at. The company and name databases hold only
 * record numbers, so a read goes through an index first and then fetches the record from records.
 * Setup and the final removal of the database stay outside the measured time.
 */
#include "lmdb_bench.h"

#include <lmdb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecordLength = kBenchRecordLength;

// Exits without closing the environment, so a failed run leaves its lmdb directory for the next
// run to remove.
void Check(int rc, const char* what) {
  if (rc == MDB_SUCCESS) return;
  (void)std::fprintf(stderr, "isam_bench: lmdb %s: %s\n", what, mdb_strerror(rc));
  std::exit(1);
}

// Only points at the caller's bytes, so they must outlive the call that uses them; the const_cast
// is there because mv_data is a plain void*.
MDB_val Val(const void* p, std::size_t n) {
  MDB_val v;
  v.mv_size = n;
  v.mv_data = const_cast<void*>(p);
  return v;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

void RunLmdb(const std::string& dir, const std::vector<BenchPerson>& people, double* t) {
  const std::string path = dir + "/lmdb";
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  const int n = int(people.size());
  MDB_env* env = nullptr;
  Check(mdb_env_create(&env), "create");
  Check(mdb_env_set_maxdbs(env, 3), "maxdbs");
  // For 1000 people this gives 2048000 + 67108864 = 69156864 bytes; LMDB refuses a write that no
  // longer fits the map.
  Check(mdb_env_set_mapsize(env, std::size_t(n) * 2048 + (std::size_t(64) << 20)), "mapsize");
  Check(mdb_env_open(env, path.c_str(), MDB_NOSYNC, 0644), "open");
  MDB_txn* txn = nullptr;
  MDB_dbi records, company, name;
  Check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
  Check(mdb_dbi_open(txn, "records", MDB_CREATE | MDB_INTEGERKEY, &records), "records");
  // Several people may share a name or company, so a key holds a sorted set of record numbers, all
  // of them 4-byte integers.
  const unsigned dup = MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED | MDB_INTEGERDUP;
  Check(mdb_dbi_open(txn, "company", dup, &company), "company");
  Check(mdb_dbi_open(txn, "name", dup, &name), "name");
  Check(mdb_txn_commit(txn), "commit");
  char rec[kRecordLength];

  Clock::time_point at[5];
  at[0] = Clock::now();
  Check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
  for (int i = 0; i < n; ++i) {
    MakeBenchRecord(people[i], i, rec);
    std::uint32_t r = std::uint32_t(i + 1);
    MDB_val k = Val(&r, sizeof r), d = Val(rec, kRecordLength);
    Check(mdb_put(txn, records, &k, &d, 0), "put");
    MDB_val ck = Val(people[i].company.data(), people[i].company.size()), rn = Val(&r, sizeof r);
    Check(mdb_put(txn, company, &ck, &rn, 0), "put company");
    MDB_val nk = Val(people[i].name.data(), people[i].name.size());
    Check(mdb_put(txn, name, &nk, &rn, 0), "put name");
  }
  Check(mdb_txn_commit(txn), "commit");
  at[1] = Clock::now();
  Check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "begin");
  MDB_cursor* cur = nullptr;
  Check(mdb_cursor_open(txn, name, &cur), "cursor");
  for (int i = 0; i < n; ++i) {
    MDB_val k = Val(people[i].name.data(), people[i].name.size()), d;
    // Lands on the lowest record number of the name, so people who share a name all read the same
    // record here.
    Check(mdb_cursor_get(cur, &k, &d, MDB_SET_KEY), "find");
    MDB_val rk = d, rd;
    Check(mdb_get(txn, records, &rk, &rd), "find read");
    std::memcpy(rec, rd.mv_data, kRecordLength);
  }
  mdb_cursor_close(cur);
  mdb_txn_abort(txn);
  at[2] = Clock::now();
  Check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "begin");
  Check(mdb_cursor_open(txn, company, &cur), "cursor");
  int seen = 0;
  MDB_val k, d;
  // MDB_NEXT goes through the duplicates of a company before the next company, so each record
  // comes up once; the count after the loop catches a walk that ended early.
  for (int rc = mdb_cursor_get(cur, &k, &d, MDB_FIRST); rc == MDB_SUCCESS;
       rc = mdb_cursor_get(cur, &k, &d, MDB_NEXT)) {
    MDB_val rk = d, rd;
    Check(mdb_get(txn, records, &rk, &rd), "scan read");
    std::memcpy(rec, rd.mv_data, kRecordLength);
    ++seen;
  }
  mdb_cursor_close(cur);
  mdb_txn_abort(txn);
  if (seen != n) Check(MDB_CORRUPTED, "scan count");
  at[3] = Clock::now();
  Check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
  for (int i = 0; i < n; i += 2) {
    std::uint32_t r = std::uint32_t(i + 1);
    MDB_val rn = Val(&r, sizeof r);
    MDB_val ck = Val(people[i].company.data(), people[i].company.size());
    // Passing the record number removes just this pair; with a null value LMDB would drop all
    // records of the company from the index.
    Check(mdb_del(txn, company, &ck, &rn), "delete company");
    MDB_val nk = Val(people[i].name.data(), people[i].name.size());
    Check(mdb_del(txn, name, &nk, &rn), "delete name");
    MDB_val rk = Val(&r, sizeof r);
    Check(mdb_del(txn, records, &rk, nullptr), "delete");
  }
  Check(mdb_txn_commit(txn), "commit");
  at[4] = Clock::now();
  mdb_env_close(env);
  std::filesystem::remove_all(path);
  for (int p = 0; p < 4; ++p) t[p] = Seconds(at[p], at[p + 1]);
}
