// A book linked to the phone book, for the tests that break a change off
// half-way: three records stored by the code under test, phone link on
// with PHONE30 in the data directory, the slot file beside them; the files
// kept as SetUp left them, so that each run starts from the same bytes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "addressbook/phone_book.h"
#include "addressbook/saving.h"
#include "addressbook/tests/book_fixture.h"

namespace book::testing {

class LinkedBookTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    if (HasFatalFailure()) return;
    UsePhoneBook();
    isam::KeyTable keys{};
    keys[0] = {25, 1};
    keys[1] = {40, 1};
    keys[2] = {50, 0};
    isam::DbCreateFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength, 3, keys);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    for (const Record& r : FixtureRecords()) ASSERT_TRUE(StoreNewRecord(r));
    CloseBook();
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      saved_[entry.path().filename()] = FileBytes(entry.path());
    }
  }
  void TearDown() override {
    platform::FailFileOperation(0);
    CloseBook();
    BookTest::TearDown();
  }

  // The records SetUp stores, in this order (FIRMBOOK's by default).
  virtual std::vector<Record> FixtureRecords() const {
    using namespace firmbook;
    std::vector<Record> records;
    for (const auto& [surname, company] :
         {std::pair{"Smith", "Acme Ltd"}, {"Jones", "Bolt & Co"}, {"Brown", "Acme Ltd"}}) {
      records.push_back(Contact({{kSurname, surname}, {kCompany, company}}));
    }
    return records;
  }

  static void UsePhoneBook() {
    Book.PhoneLinkOn = true;
    Book.PhoneDir = Book.DataDir;
    Book.PhoneBase = Book.DataDir + std::string(kPhoneBookFile);
  }

  void CloseBook() {
    isam::DbUnlockAll();
    // A close that a failure stopped half-way is finished by a second one.
    for (isam::FileSet** fs : {&Book.AddressSet, &Book.PhoneSet}) {
      isam::DbCloseFileSet(*fs);
      if (!isam::DbOk && isam::DbError != isam::kErrSetNotOpen) isam::DbCloseFileSet(*fs);
    }
    const std::string dataDir = Book.DataDir, namesBase = Book.NamesBase;
    ResetBookState(*bookDesc);
    Book.DataDir = dataDir;
    Book.NamesBase = namesBase;
    UsePhoneBook();
  }

  // The book as SetUp left it, open; false (the error kept) when a set
  // does not open.
  bool OpenBook() {
    isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
    if (!isam::DbOk) return false;
    isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase);
    return isam::DbOk;
  }
  // The files as SetUp left them, the book closed.
  void RestoreFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      std::filesystem::remove(entry.path());
    }
    for (const auto& [name, bytes] : saved_) WriteFile(scratch.path() / name, bytes);
  }
  void RestoreBook() {
    RestoreFiles();
    ASSERT_TRUE(OpenBook()) << isam::DbError;
  }

  // Shows the record numbered recNo, as Find or Next leaves it.
  static void ShowStored(std::int32_t recNo) {
    Book.CurrentRecNo = recNo;
    isam::DbGetRecordRaw(Book.AddressSet, recNo, Book.CurrentRecord.data());
    Book.RecordShown = true;
  }

  std::map<std::filesystem::path, std::string> saved_;
};

}  // namespace book::testing
