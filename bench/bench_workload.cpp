/*
 * Builds a blank-filled record with both keys at fixed offsets.
 */
#include "bench_workload.h"

#include <cstdio>
#include <cstring>

void MakeBenchRecord(const BenchPerson& p, int i, char* rec) {
  std::memset(rec, ' ', kBenchRecordLength);
  std::memset(rec, 0, 4);  // live records keep their first 4 bytes 0
  // A 40-character company fills bytes 4 to 43, clear of the name at 60.
  p.company.copy(rec + 4, p.company.size());
  p.name.copy(rec + 60, p.name.size());
  (void)std::snprintf(rec + 100, 40, "%d HIGH STREET", i);
}
