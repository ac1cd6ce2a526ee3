// The benchmark's workload on LMDB: records in one database keyed by record
// number, each key a duplicate-sorted database of record numbers, one
// transaction per phase, no sync, the map large enough for the whole set.
#pragma once

#include <string>
#include <vector>

#include "bench_workload.h"

// Runs insert, find, scan and delete in the scratch directory dir (a host
// path); t receives the four phase times in seconds.
void RunLmdb(const std::string& dir, const std::vector<BenchPerson>& people, double* t);
