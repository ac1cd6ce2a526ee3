// Tests of the lock layer: the engine as the programs use it, on a scratch
// directory, single user unless a test starts the shared kind.
#pragma once

#include <initializer_list>
#include <string>

#include "engine_fixture.h"
#include "isam/database.h"
#include "isam/lock_state.h"
#include "isam/open_list.h"

namespace isam::testing {

inline KeyTable MakeKeys(std::initializer_list<KeySpec> keys) {
  KeyTable table{};
  int i = 0;
  for (const KeySpec& k : keys) table[i++] = k;
  return table;
}

class LockTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Settings = EngineSettings{};
    ResetNetwork();
    ASSERT_TRUE(DbNetStart(false));
  }

  void TearDown() override {
    for (OpenNode* n = OpenListHead(); n != nullptr; n = n->next) {
      if (n->set->lock) n->set->lock->writeLocked = false;
    }
    DbCloseAll();
    if (TakenStation() > 0) DbReleaseStation(Name("STATIONS.LOG"));
    DbNetStop();
    Settings = EngineSettings{};
    EngineTest::TearDown();
  }

  // This process as a station of the shared kind, with a number from the
  // scratch directory's station file.
  void StartShared() {
    DbTakeStation(Name("STATIONS.LOG"));
    ASSERT_DB_OK();
    Settings.networkKind = 2;
    ASSERT_TRUE(DbNetStart(true)) << DbError;
  }
  // The same inside a child: false when it fails.
  bool StartSharedInChild() {
    DbTakeStation(Name("STATIONS.LOG"));
    if (!DbOk) return false;
    Settings.networkKind = 2;
    return DbNetStart(true);
  }

  // Creates the set through the public create; it is open afterwards.
  FileSet* CreateSet(const std::string& base, std::int32_t recordLength,
                     std::initializer_list<KeySpec> keys) {
    FileSet* fs = nullptr;
    DbCreateFileSet(fs, Name(base), recordLength, int(keys.size()), MakeKeys(keys));
    EXPECT_DB_OK();
    return fs;
  }

  FileSet* OpenSet(const std::string& base) {
    FileSet* fs = nullptr;
    DbOpenFileSet(fs, Name(base));
    return fs;
  }
};

}  // namespace isam::testing
