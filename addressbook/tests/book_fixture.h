// The one fixture of the address-book tests, with FIRMBOOK as the fixture
// book: BookTest for the library's pieces (the screen fixture on the
// recording console, a scratch directory made current that is also the
// book's data directory, and FIRMBOOK's address file set (or that of the
// book a fixture names in bookDesc) created and open there: single-user, phone link off; records
// put in with bare engine calls, so that what a test sees comes from the code under test alone),
// and ProgramTest for the whole program run in-process.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addressbook/record.h"
#include "addressbook/run_book.h"
#include "addressbook/state.h"
#include "common/key_codes.h"
#include "common/settings.h"
#include "common/tests/recording_console.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_book.h"
#include "isam/database.h"
#include "platform/dos_file.h"

namespace firmbook::testing {

using common::testing::DistinctColours;

// A contact by the fields a test cares about.
struct Contact {
  std::string first, surname, company, phone;
};

// FIRMBOOK itself run in-process on the memory console in a scratch suite
// (GEN30.DAT with DataPath DATA), single-user unless a test says otherwise,
// with keys typed as a user types them and the book's files read back
// through the engine.
class ProgramTest : public common::testing::RecordingScreenTest {
 protected:
  void SetUp() override {
    RecordingScreenTest::SetUp();
    std::filesystem::create_directory(scratch.path() / "DATA");
    dataPath = platform::DosNameOf((scratch.path() / "DATA").string());
    ASSERT_LE(dataPath.size(), 40u) << "DataPath must fit GEN30.DAT";
    common::SettingsRecord s{};
    s.DataPath = dataPath;
    s.ProgramPath = dataPath;
    s.Colours = DistinctColours();
    s.ColourDisplay = 1;
    std::ofstream(scratch.path() / "GEN30.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(&s), sizeof s);
    setenv("QBX_NETKIND", "0", 1);
    setenv("QBXUSERNO", "7", 1);
  }
  void TearDown() override {
    unsetenv("QBX_NETKIND");
    unsetenv("QBXUSERNO");
    RecordingScreenTest::TearDown();
  }

  int Run(std::vector<std::string> args = {}) {
    return RunProgram([&args] { book::RunBook(FirmBook(), args); });
  }
  // Moves from First to field n with Enter, typing text there.
  void Field(int n, std::string_view text) {
    for (int i = 1; i < n; ++i) Press(common::kKeyEnter);
    Type(text);
  }
  // Ins, then each contact typed and accepted with F2, then Esc.
  void AddAll(const std::vector<Contact>& contacts) {
    Press(common::kKeyIns);
    for (const Contact& c : contacts) {
      Type(c.first);
      Press(common::kKeyEnter);
      Type(c.surname);
      for (int i = kSurname; i < kCompany; ++i) Press(common::kKeyEnter);
      Type(c.company);
      if (!c.phone.empty()) {
        for (int i = kCompany; i < kPhoneNo; ++i) Press(common::kKeyEnter);
        Type(c.phone);
      }
      Press(common::kKeyF2);
    }
    Press(common::kKeyEsc);
  }

  // The text shown in field n of the entry screen, without trailing blanks.
  std::string Shown(int n) const {
    const book::FieldSpec& f = FirmBook().Field(n);
    return common::TrimRight(Text(5 + f.column, 4 + f.row, f.length));
  }

  std::filesystem::path DataDir() const { return scratch.path() / "DATA"; }
  std::string DosDataDir() const { return dataPath + "\\"; }

  static std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The live records of a file set, read with the plain engine calls.
  static std::vector<book::Record> LiveRecords(const std::string& base) {
    std::vector<book::Record> out;
    isam::DbStartup();
    isam::DbInitPagePool(0);
    isam::FileSet* fs = nullptr;
    isam::DbOpenFileSet(fs, base);
    if (!isam::DbOk) return out;
    const std::int32_t length = isam::DbFileLength(fs);
    for (std::int32_t n = 1; n < length; ++n) {
      book::Record r{};
      isam::DbGetRecord(fs, n, r.data());
      if (isam::DbOk && book::ReservedOf(r) == 0) out.push_back(r);
    }
    isam::DbCloseFileSet(fs);
    isam::DbDonePagePool();
    return out;
  }
  std::vector<book::Record> Addresses() const { return LiveRecords(DosDataDir() + "CNAMES30"); }
  // The same contact's field n.
  static std::string F(const book::Record& r, int n) { return book::FieldText(FirmBook(), r, n); }

  common::testing::ScratchDirectory scratch;
  std::string dataPath;
};

}  // namespace firmbook::testing

namespace book::testing {

// A record of book d from (field, text) pairs.
inline Record ContactIn(const BookDescription& d,
                        std::initializer_list<std::pair<int, std::string_view>> fields) {
  Record r = ClearedRecord();
  for (const auto& [field, text] : fields) SetFieldText(d, r, field, text);
  return r;
}
// The same for FIRMBOOK.
inline Record Contact(std::initializer_list<std::pair<int, std::string_view>> fields) {
  return ContactIn(firmbook::FirmBook(), fields);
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
    ResetBookState(*bookDesc);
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

  // The book under test; a fixture for another book sets it before SetUp.
  const BookDescription* bookDesc = &firmbook::FirmBook();
  common::testing::ScratchDirectory scratch;
};

}  // namespace book::testing
