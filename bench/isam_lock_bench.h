// The cost of the engine's lock cycle: one change inside a write lock (lock,
// a record with two keys added, release with its commits to the disk)
// single user and shared, and one find under the momentary read lock of the
// shared kind, each against SQLite doing the same as one transaction per
// change at the same durability (synchronous=FULL): WAL, the journal for
// one machine, and TRUNCATE, the journal for a file on a network.
#pragma once

#include <string>

// Runs the measurement in the scratch directory dir (a host path) with the
// page pool already built, and prints its lines.
void RunLockBench(const std::string& dir, int changes);

// Microseconds of one change in its own write lock, single user (kind 0)
// or shared (kind 2), with the page pool as it is built.
double ChangeMicros(const std::string& dir, int changes, bool shared);

// The same with SQLite (journal "WAL" or "TRUNCATE", synchronous=FULL).
double SqliteChangeMicros(const std::string& dir, int changes, const char* journal);
