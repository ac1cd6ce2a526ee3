// A file set as the programs left it, read back through the engine in the
// order of one of its keys, once no program has it open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "isam/database.h"
#include "platform/dos_file.h"

namespace homebook::testing {

struct Stored {
  std::string key;
  std::string bytes;
};

// The entries of key keyNo of the set named base (a DOS name), each with
// its record.
inline std::vector<Stored> ReadInKeyOrder(const std::string& base, int recordLength, int keyNo) {
  std::vector<Stored> out;
  isam::DbStartup();
  isam::DbInitPagePool(platform::FreeMemory() - 16 * isam::kPageBufferBytes);
  isam::DbNetStart(false);
  isam::FileSet* set = nullptr;
  isam::DbOpenFileSet(set, base);
  EXPECT_TRUE(isam::DbOk) << base << ": " << isam::DbError;
  if (isam::DbOk) {
    isam::DbClearKey(set, keyNo);
    for (;;) {
      std::int32_t recNo = 0;
      std::string key;
      isam::DbNextKey(set, keyNo, recNo, key);
      if (!isam::DbOk) break;
      std::string bytes(static_cast<std::size_t>(recordLength), '\0');
      isam::DbGetRecordRaw(set, recNo, bytes.data());
      out.push_back({key, bytes});
    }
    isam::DbCloseFileSet(set);
  }
  isam::DbDonePagePool();
  isam::DbNetStop();
  return out;
}

}  // namespace homebook::testing
