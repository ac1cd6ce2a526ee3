// The address-book workload the benchmark runs on every engine: people with
// a company key (at most 40 characters) and a surname-and-first-name key (at
// most 20), and their 524-byte records.
#pragma once

#include <string>

struct BenchPerson {
  std::string company;  // key 1
  std::string name;     // key 2
};

constexpr int kBenchRecordLength = 524;

// Fills the record of person i.
void MakeBenchRecord(const BenchPerson& p, int i, char* rec);
