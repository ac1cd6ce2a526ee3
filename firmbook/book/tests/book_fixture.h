// The fixture of the library's pieces tested in-process: the screen fixture
// on FIRMBOOK's recording console, a scratch directory made
// current that is also the book's data directory, and FIRMBOOK's address
// file set created and open there (single-user kind, phone link off).
// Records are put in with bare engine calls, so that what a test sees
// comes from the code under test alone.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "firmbook/address_record.h"
#include "firmbook/book/record.h"
#include "firmbook/book/state.h"
#include "firmbook/firmbook_book.h"
#include "firmbook/tests/book_fixture.h"
#include "isam/database.h"
#include "platform/dos_file.h"

namespace book::testing {

// A record of FIRMBOOK from (field, text) pairs.
inline Record Contact(std::initializer_list<std::pair<int, std::string_view>> fields) {
  Record r = ClearedRecord();
  for (const auto& [field, text] : fields) SetFieldText(firmbook::FirmBook(), r, field, text);
  return r;
}

inline std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class BookTest : public common::testing::RecordingScreenTest {
 protected:
  void SetUp() override {
    RecordingScreenTest::SetUp();
    setenv("QBX_NETKIND", "0", 1);
    isam::DbStartup();
    ResetBookState(firmbook::FirmBook());
    Book.DataDir = platform::DosNameOf(scratch.path().string()) + "\\";
    Book.NamesBase = Book.DataDir + std::string(Desc().namesFile);
    ASSERT_GT(isam::DbInitPagePool(platform::FreeMemory() / 2), 0);
    ASSERT_TRUE(isam::DbNetStart(false));
    isam::KeyTable keys{};
    keys[0] = {static_cast<std::uint8_t>(Desc().key1Length), 1};
    keys[1] = {static_cast<std::uint8_t>(Desc().key2Length), 1};
    isam::DbCreateFileSet(Book.AddressSet, Book.NamesBase, Desc().recordLength, 2, keys);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  }
  void TearDown() override {
    isam::DbUnlockAll();
    if (Book.AddressSet) isam::DbCloseFileSet(Book.AddressSet);
    isam::DbDonePagePool();
    isam::DbNetStop();
    RecordingScreenTest::TearDown();
  }

  // Stores r with its keys as a bare engine client would; its number.
  static std::int32_t Put(const Record& r) {
    std::int32_t recNo = 0;
    isam::DbLockAll();
    isam::DbAddRecord(Book.AddressSet, recNo, r.data());
    isam::DbAddKey(Book.AddressSet, 1, recNo, RecordKey(Desc(), r, 1));
    isam::DbAddKey(Book.AddressSet, 2, recNo, RecordKey(Desc(), r, 2));
    isam::DbUnlockAll();
    EXPECT_TRUE(isam::DbOk) << isam::DbError;
    return recNo;
  }

  // Every live record of the book in record-number order.
  static std::vector<Record> Stored() {
    std::vector<Record> all;
    for (std::int32_t n = 1; n < isam::DbFileLength(Book.AddressSet); ++n) {
      Record r{};
      isam::DbGetRecordRaw(Book.AddressSet, n, r.data());
      if (isam::DbOk && ReservedOf(r) == 0) all.push_back(r);
    }
    return all;
  }

  static std::string Text(const Record& r, int field) { return FieldText(Desc(), r, field); }

  common::testing::ScratchDirectory scratch;
};

}  // namespace book::testing
