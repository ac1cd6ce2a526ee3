// The slot file and the phone entries checked against the records: at the
// run's first claim, the repairs that are safe beside other stations; at
// "/BX", everything a run ended half way or a damaged file leaves; and the
// check of the three files that tells whether they agree.
#include "addressbook/book_repair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "addressbook/link_slots.h"
#include "addressbook/phone_book.h"
#include "addressbook/state.h"
#include "addressbook/tests/book_fixture.h"
#include "addressbook/tests/lock_holder.h"

namespace firmbook::testing {
namespace {

class BookRepairTest : public ProgramTest {
 protected:
  std::vector<std::string> Check() const {
    isam::DbStartup();
    isam::DbInitPagePool(0);
    std::vector<std::string> faults = book::CheckBook();
    isam::DbDonePagePool();
    return faults;
  }
  // Runs work on a set of the book, opened and write-locked as a station
  // would.
  void WithSet(const std::string& name, const std::function<void(isam::FileSet*)>& work) const {
    isam::DbStartup();
    isam::DbInitPagePool(0);
    isam::FileSet* fs = nullptr;
    isam::DbOpenFileSet(fs, DosDataDir() + name);
    ASSERT_TRUE(isam::DbOk) << name << ": " << isam::DbError;
    isam::DbLockAll();
    work(fs);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    isam::DbUnlockAll();
    isam::DbCloseFileSet(fs);
    isam::DbDonePagePool();
  }
  void SetSlot(std::int32_t recNo, std::int32_t slot) const {
    WithSet("CNAMES30", [&](isam::FileSet* fs) {
      book::Record r = book::ClearedRecord();
      isam::DbGetRecord(fs, recNo, r.data());
      book::SetLinkSlot(r, slot);
      isam::DbPutRecord(fs, recNo, r.data());
    });
  }
  std::vector<std::int32_t> SlotsHeld() const {
    std::vector<std::int32_t> slots;
    for (const book::Record& r : Addresses()) slots.push_back(book::LinkSlotOf(r));
    return slots;
  }
  std::string LinkFile() const { return FileBytes(DataDir() / "CLINKREC.DAT"); }
  void WriteLinkFile(const std::string& bytes) const {
    std::ofstream(DataDir() / "CLINKREC.DAT", std::ios::binary) << bytes;
  }
  static std::string Slot(const std::string& text) {
    std::string slot(9, '\0');
    slot[0] = static_cast<char>(text.size());
    slot.replace(1, text.size(), text);
    return slot;
  }
  book::PhoneRecord Entry(char letter, std::string_view surname, std::int32_t slot) const {
    book::PhoneRecord p{};
    p.Owner = static_cast<std::uint8_t>(letter);
    p.Name = surname;
    p.LinkSlot = slot;
    p.SourceDir = DosDataDir();
    return p;
  }
  void AddEntry(const book::PhoneRecord& p) const {
    WithSet("PHONE30", [&](isam::FileSet* fs) {
      std::int32_t recNo = 0;
      isam::DbAddRecord(fs, recNo, &p);
      for (int keyNo = 1; keyNo <= 3; ++keyNo)
        isam::DbAddKey(fs, keyNo, recNo, book::PhoneKey(p, keyNo));
    });
  }
  // Deletes the phone entry with key 3 key, keys and record.
  void DropEntry(const std::string& key) const {
    WithSet("PHONE30", [&](isam::FileSet* fs) {
      std::int32_t recNo = 0;
      isam::DbFindKey(fs, 3, recNo, key);
      ASSERT_TRUE(isam::DbOk) << key;
      book::PhoneRecord p{};
      isam::DbGetRecord(fs, recNo, &p);
      for (int keyNo = 1; keyNo <= 3; ++keyNo)
        isam::DbDeleteKey(fs, keyNo, recNo, book::PhoneKey(p, keyNo));
      isam::DbDeleteRecord(fs, recNo);
    });
  }
  bool HasEntry(const std::string& key) const {
    bool found = false;
    WithSet("PHONE30", [&](isam::FileSet* fs) {
      std::int32_t recNo = 0;
      isam::DbFindKey(fs, 3, recNo, key);
      found = isam::DbOk;
      isam::DbOk = true;
    });
    return found;
  }
  std::string Key3(char letter, std::int32_t slot) const {
    return letter + std::to_string(slot) + DosDataDir();
  }

  const std::vector<Contact> three_ = {{"Anna", "Smith", "Acme Ltd", "555 0101"},
                                       {"Bob", "Jones", "Zeta plc", "555 0202"},
                                       {"Cleo", "Brown", "Kilo AG", "555 0303"}};
};

// A new record never takes a slot that a record holds, however the slot
// file was damaged; the first claim says what it repaired.
TEST_F(BookRepairTest, FirstClaimRepairsTheSlotFileAndTakesNoHeldSlot) {
  const std::string claimed = Slot(book::kClaimedMark), free = Slot(book::kFreeMark);
  // The slot file left in place of the three slots; none: it is gone.
  struct Case {
    const char* damage;
    std::optional<std::string> file;
    const char* message;
  } cases[] = {
      {"cut short", claimed, "Link slots repaired: 2 added"},
      {"emptied", "", "Link slots repaired: 3 added"},
      {"missing", std::nullopt, "Link slots repaired: 3 added"},
      {"held slot shown free", claimed + free + claimed, "Link slots repaired: 1 marked in use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    std::filesystem::remove_all(DataDir());
    std::filesystem::create_directory(DataDir());
    Restart();
    AddAll(three_);
    Press(common::kKeyEsc);
    ASSERT_EQ(Run(), 0);
    if (c.file) {
      WriteLinkFile(*c.file);
    } else {
      std::filesystem::remove(DataDir() / "CLINKREC.DAT");
    }

    Restart();
    AddAll({{"Dora", "White", "Echo Inc", "555 0404"}});
    Press(common::kKeyEsc);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(keys.messages, std::vector<std::string>{std::string(" ") + c.message});
    const std::vector<std::int32_t> slots = SlotsHeld();
    EXPECT_EQ(std::set<std::int32_t>(slots.begin(), slots.end()).size(), 4u);
    EXPECT_EQ(Check(), std::vector<std::string>{});
  }
}

// What runs ended half way leave (slots claimed by no record, a record
// without its phone entry, an entry without its record, PHONE30 refused),
// and a slot two records hold: "/BX" repairs all; another book's entry in
// the same directory stays.
TEST_F(BookRepairTest, RebuildPutsSlotsAndPhoneEntriesInStepWithTheRecords) {
  AddAll(three_);
  Press(common::kKeyEsc);
  ASSERT_EQ(Run(), 0);
  WriteLinkFile(LinkFile() + Slot(book::kClaimedMark) + Slot(book::kClaimedMark));
  SetSlot(3, 0);
  DropEntry(Key3('C', 1));
  AddEntry(Entry('C', "Gone", 7));
  AddEntry(Entry('P', "Private", 1));
  std::filesystem::remove(DataDir() / "PHONE30.IX");
  const std::vector<std::string> before = Check();
  EXPECT_FALSE(before.empty());

  Restart();
  ASSERT_EQ(Run({"/BX"}), 0);
  ASSERT_EQ(keys.messages.size(), 1u);
  EXPECT_EQ(keys.messages[0],
            " Repaired: PHONE30 rebuilt, 3 slots, 1 re-slotted; entries: 1 added, 1 removed");
  EXPECT_EQ(SlotsHeld(), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(LinkFile(), Slot(book::kClaimedMark) + Slot(book::kClaimedMark) +
                            Slot(book::kClaimedMark) + Slot(book::kFreeMark) +
                            Slot(book::kFreeMark));
  EXPECT_EQ(Check(), std::vector<std::string>{});
  EXPECT_TRUE(HasEntry(Key3('P', 1))) << "HOMEBOOK's entry is not this book's to remove";
  EXPECT_FALSE(HasEntry(Key3('C', 7)));
}

TEST_F(BookRepairTest, RebuildWhileAnotherStationHasTheBookOpenSaysSo) {
  AddAll({three_[0]});
  Press(common::kKeyEsc);
  ASSERT_EQ(Run(), 0);
  book::testing::WriteLockHolder other(dataPath + "\\CADDR_WS.LOG", DosDataDir() + "CNAMES30");
  ASSERT_TRUE(other.Holding());
  Restart();
  ASSERT_EQ(Run({"/BX"}), 0);
  EXPECT_EQ(keys.messages, std::vector<std::string>{" " + std::string(book::kBookInUse)});
}

}  // namespace
}  // namespace firmbook::testing
