/*
 * Builds one blank-padded benchmark record with both keys at fixed offsets; the key length limits
 * keep the parts from overlapping.
 */
#include "bench_workload.h"

#include <cstdio>
#include <cstring>

void MakeBenchRecord(const BenchPerson& p, int i, char* rec) {
  std::memset(rec, ' ', kBenchRecordLength);
  std::memset(rec, 0, 4);  // live records keep their first 4 bytes 0
  std::memcpy(rec + 4, p.company.data(), p.company.size());
  std::memcpy(rec + 60, p.name.data(), p.name.size());
  std::snprintf(rec + 100, 40, "%d HIGH STREET", i);
}
