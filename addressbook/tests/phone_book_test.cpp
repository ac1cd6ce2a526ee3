// The phone book link: PHONE30's records and three keys as FIRMBOOK leaves
// them after Add, Update and Delete, read back by the test's own reader of
// the data file and by walking each key; and changes that fail half-way.
#include "addressbook/phone_book.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "addressbook/link_slots.h"
#include "addressbook/tests/book_fixture.h"

namespace firmbook::testing {
namespace {

using common::kKeyEnter;
using common::kKeyEsc;
using Keys = std::vector<std::pair<std::string, std::int32_t>>;

class PhoneBookTest : public ProgramTest {
 protected:
  std::string PhoneBase() const { return DosDataDir() + "PHONE30"; }

  // The live records of PHONE30.DAT by record number, read from the file:
  // slot n of 202 bytes at 202 n, slot 0 the header.
  std::vector<std::pair<std::int32_t, book::PhoneRecord>> Entries() const {
    const std::string bytes = FileBytes(DataDir() / "PHONE30.DAT");
    std::vector<std::pair<std::int32_t, book::PhoneRecord>> out;
    for (std::size_t at = 202; at + 202 <= bytes.size(); at += 202) {
      book::PhoneRecord p;
      std::memcpy(&p, bytes.data() + at, sizeof p);
      if (p.Reserved == 0) out.emplace_back(static_cast<std::int32_t>(at / 202), p);
    }
    return out;
  }

  // Runs work on PHONE30 opened as a station would, under the write lock.
  void WithPhoneSet(const std::function<void(isam::FileSet*)>& work) const {
    isam::DbStartup();
    isam::DbInitPagePool(0);
    ASSERT_TRUE(isam::DbNetStart(false));
    isam::FileSet* fs = nullptr;
    isam::DbOpenFileSet(fs, PhoneBase());
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    isam::DbLockAll();
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    work(fs);
    isam::DbUnlockAll();
    isam::DbCloseFileSet(fs);
    isam::DbNetStop();
    isam::DbDonePagePool();
  }

  // Every entry of key keyNo in key order.
  Keys KeysOf(int keyNo) const {
    Keys keys;
    WithPhoneSet([&](isam::FileSet* fs) {
      isam::DbClearKey(fs, keyNo);
      for (;;) {
        std::int32_t recNo = 0;
        std::string key;
        isam::DbNextKey(fs, keyNo, recNo, key);
        if (!isam::DbOk) break;
        keys.emplace_back(key, recNo);
      }
    });
    return keys;
  }

  // The entry FIRMBOOK writes for a contact, byte for byte.
  book::PhoneRecord Entry(std::string_view surname, std::string_view company,
                          std::string_view phone, std::int32_t slot) const {
    book::PhoneRecord p{};
    p.Owner = 'C';  // the book's letter, for a rebuild of key 3
    p.Name = surname;
    p.Company = company;
    p.Phone = phone;
    p.LinkSlot = slot;
    p.SourceDir = DosDataDir();
    return p;
  }
  static std::string Bytes(const book::PhoneRecord& p) {
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
  }
  std::string Key3(std::int32_t slot) const { return "C" + std::to_string(slot) + DosDataDir(); }

  // Next from the start shows the first by company; Update types over the
  // surname and the phone number and accepts.
  void UpdateFirst(std::string_view surname, std::string_view phone) {
    Type("N");
    Type("U");
    Press(kKeyEnter);
    Press(common::kKeyCtrlY);
    Type(surname);
    for (int i = kSurname; i < kPhoneNo; ++i) Press(kKeyEnter);
    Press(common::kKeyCtrlY);
    Type(phone);
    Press(common::kKeyF2);
  }

  const std::vector<Contact> two_ = {{"Anna", "Smith", "Acme Ltd", "555 0101"},
                                     {"Bob", "Jones", "Zeta plc", "555 0202"}};
};

TEST_F(PhoneBookTest, EntriesAndTheirThreeKeysReadBack) {
  AddAll(two_);
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, 1);
  EXPECT_EQ(Bytes(entries[0].second), Bytes(Entry("Smith", "Acme Ltd", "555 0101", 0)));
  EXPECT_EQ(entries[1].first, 2);
  EXPECT_EQ(Bytes(entries[1].second), Bytes(Entry("Jones", "Zeta plc", "555 0202", 1)));
  EXPECT_EQ(KeysOf(1), (Keys{{"JONES", 2}, {"SMITH", 1}}));
  EXPECT_EQ(KeysOf(2), (Keys{{"ACME LTD", 1}, {"ZETA PLC", 2}}));
  EXPECT_EQ(KeysOf(3), (Keys{{Key3(0), 1}, {Key3(1), 2}}));
}

TEST_F(PhoneBookTest, UpdateRewritesTheEntryAndReplacesItsKeys) {
  AddAll(two_);
  UpdateFirst("Smithers", "555 9999");
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(keys.messages.empty()) << keys.messages[0];
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(Bytes(entries[0].second), Bytes(Entry("Smithers", "Acme Ltd", "555 9999", 0)));
  EXPECT_EQ(KeysOf(1), (Keys{{"JONES", 2}, {"SMITHERS", 1}}));
  EXPECT_EQ(KeysOf(2), (Keys{{"ACME LTD", 1}, {"ZETA PLC", 2}}));
  EXPECT_EQ(KeysOf(3), (Keys{{Key3(0), 1}, {Key3(1), 2}}));
}

TEST_F(PhoneBookTest, DeleteTakesTheEntryTheNotesFileAndTheSlot) {
  AddAll({two_[0]});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  // The record's notes file was named ACMELTD.
  std::ofstream(DataDir() / "CLINKREC.DAT", std::ios::binary) << std::string(
      "\x07"
      "ACMELTD\0",
      9);
  std::ofstream(DataDir() / "ACMELTD.CNP") << "notes";

  Restart();
  Type("N");
  Press(common::kKeyDel);
  Type("Y");
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(Addresses().empty());
  EXPECT_TRUE(Entries().empty());
  for (int keyNo = 1; keyNo <= 3; ++keyNo) EXPECT_TRUE(KeysOf(keyNo).empty()) << keyNo;
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "ACMELTD.CNP"));
  EXPECT_EQ(FileBytes(DataDir() / "CLINKREC.DAT"), std::string("\x08", 1) + book::kFreeMark);
}

TEST_F(PhoneBookTest, AnAddRewritesAStaleEntryLeftUnderTheNewRecordsSlot) {
  AddAll({two_[0]});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  // A delete whose phone step failed left an entry under key 3 of slot 1,
  // which the next record gets.
  WithPhoneSet([&](isam::FileSet* fs) {
    const book::PhoneRecord old = Entry("Old", "Old Co", "", 1);
    std::int32_t recNo = 0;
    isam::DbAddRecord(fs, recNo, &old);
    for (int keyNo = 1; keyNo <= 3; ++keyNo)
      isam::DbAddKey(fs, keyNo, recNo, book::PhoneKey(old, keyNo));
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  });

  Restart();
  AddAll({two_[1]});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(keys.messages.empty()) << keys.messages.front();
  EXPECT_EQ(Addresses().size(), 2u);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_EQ(KeysOf(1), (Keys{{"JONES", 2}, {"SMITH", 1}}));
  EXPECT_EQ(KeysOf(2), (Keys{{"ACME LTD", 1}, {"ZETA PLC", 2}}));
  EXPECT_EQ(KeysOf(3), (Keys{{Key3(0), 1}, {Key3(1), 2}}));
}

TEST_F(PhoneBookTest, UpdateCountsAKeyAlreadyGoneAsDeleted) {
  AddAll({two_[0]});
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  // A change stopped half-way left the entry without its key 1.
  WithPhoneSet([](isam::FileSet* fs) {
    isam::DbDeleteKey(fs, 1, 1, "SMITH");
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  });

  Restart();
  UpdateFirst("Smith", "555 7777");
  Press(kKeyEsc);
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(keys.messages.empty()) << keys.messages[0];
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Bytes(Entries()[0].second), Bytes(Entry("Smith", "Acme Ltd", "555 7777", 0)));
  EXPECT_EQ(KeysOf(1), (Keys{{"SMITH", 1}}));
  EXPECT_EQ(KeysOf(2), (Keys{{"ACME LTD", 1}}));
  EXPECT_EQ(KeysOf(3), (Keys{{Key3(0), 1}}));
}

// An entry gone (the phone path changed, a run ended between the two sets'
// changes): Update adds it, Delete goes on without it; no bare number.
TEST_F(PhoneBookTest, AMissingEntryIsAddedByUpdateAndNoStopForDelete) {
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "Update" : "Delete");
    std::filesystem::remove_all(DataDir());
    std::filesystem::create_directory(DataDir());
    Restart();
    AddAll({two_[0]});
    Press(kKeyEsc);
    ASSERT_EQ(Run(), 0);
    WithPhoneSet([&](isam::FileSet* fs) {
      const book::PhoneRecord p = Entry("Smith", "Acme Ltd", "555 0101", 0);
      for (int keyNo = 1; keyNo <= 3; ++keyNo)
        isam::DbDeleteKey(fs, keyNo, 1, book::PhoneKey(p, keyNo));
      isam::DbDeleteRecord(fs, 1);
      ASSERT_TRUE(isam::DbOk) << isam::DbError;
    });

    Restart();
    if (update) {
      UpdateFirst("Smithers", "555 9999");
    } else {
      Type("N");
      Press(common::kKeyDel);
      Type("Y");
    }
    Press(kKeyEsc);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(keys.messages, std::vector<std::string>{});
    if (update) {
      ASSERT_EQ(Entries().size(), 1u);
      EXPECT_EQ(Bytes(Entries()[0].second), Bytes(Entry("Smithers", "Acme Ltd", "555 9999", 0)));
      EXPECT_EQ(KeysOf(3).size(), 1u);
    } else {
      EXPECT_TRUE(Addresses().empty());
      EXPECT_TRUE(Entries().empty());
      EXPECT_EQ(FileBytes(DataDir() / "CLINKREC.DAT"), std::string("\x08", 1) + book::kFreeMark);
    }
  }
}

}  // namespace
}  // namespace firmbook::testing
