// A small PHONE30 made through the engine, entry by entry as the address
// books write them (record, then keys 1, 2 and 3 under the write lock), for
// the phone book's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/phone_book.h"
#include "common/text_utils.h"
#include "isam/database.h"

namespace phonebook::testing {

struct MadeEntry {
  char book;  // C or P: the letter of key 3
  std::int32_t slot;
  std::string name, company, phone, fax;
  std::string sourceDir;
};

inline isam::KeyTable PhoneKeys() {
  isam::KeyTable keys{};
  keys[0] = {25, 1};
  keys[1] = {40, 1};
  keys[2] = {50, 0};
  return keys;
}

// Creates the file set dosBase (a DOS name ending in PHONE30) with entries
// and closes it again: single user, or with a station file as a station of
// network kind 2, as the books make it.
inline void MakePhoneBook(const std::string& dosBase, const std::vector<MadeEntry>& entries,
                          const std::string& stationFile = "") {
  isam::DbStartup();
  isam::DbInitPagePool(0);
  if (!stationFile.empty()) {
    isam::DbTakeStation(stationFile);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  }
  ASSERT_TRUE(isam::DbNetStart(!stationFile.empty()));
  isam::FileSet* fs = nullptr;
  isam::DbCreateFileSet(fs, dosBase, 202, 3, PhoneKeys());
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  isam::DbLockAll();
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  for (const MadeEntry& e : entries) {
    book::PhoneRecord p{};
    p.Name = e.name;
    p.Company = e.company;
    p.Phone = e.phone;
    p.Fax = e.fax;
    p.LinkSlot = e.slot;
    p.SourceDir = e.sourceDir;
    std::int32_t recNo = 0;
    isam::DbAddRecord(fs, recNo, &p);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    std::string key3 = e.book + common::IntToStr(e.slot) + e.sourceDir;
    key3.resize(std::min<std::size_t>(key3.size(), 50));
    for (const auto& [keyNo, key] : {std::pair<int, std::string>{1, common::UpperStr(e.name)},
                                     {2, common::UpperStr(e.company)},
                                     {3, key3}}) {
      isam::DbAddKey(fs, keyNo, recNo, key);
      ASSERT_TRUE(isam::DbOk) << keyNo << ": " << isam::DbError;
    }
  }
  isam::DbUnlockAll();
  isam::DbCloseFileSet(fs);
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  isam::DbNetStop();
  isam::DbDonePagePool();
  if (!stationFile.empty()) isam::DbReleaseStation(stationFile);
}

// Both books' entries: the two books share one directory, so their first
// link slots are alike and only the letter of key 3 tells them apart;
// names and companies begin alike across the two keys.
inline std::vector<MadeEntry> BothBooks(const std::string& dir) {
  return {
      {'C', 0, "Smith", "Acme Ltd", "0200 300", "0200 301", dir},
      {'C', 1, "Adams", "Smithers & Co", "0161 22", "", dir},
      {'C', 2, "Acme", "Acme Ltd", "0200 100", "", dir},
      {'P', 0, "Jones", "Anna", "0123 456", "", dir},
      {'P', 1, "smithson", "Bert", "0777 888", "", dir},
      {'P', 2, "M\x81ller", "J\x81rgen", "030 1234", "", dir},
  };
}

}  // namespace phonebook::testing
