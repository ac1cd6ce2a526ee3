// The store path of a new record where the link-slot file fails it, and a
// record deleted by another station while it is shown or edited.
#include "addressbook/saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "addressbook/entry_screen.h"
#include "addressbook/link_slots.h"
#include "addressbook/record_commands.h"
#include "addressbook/tests/book_fixture.h"
#include "platform/text_screen.h"

namespace book::testing {
namespace {

using namespace firmbook;

using SavingTest = BookTest;

// A record's phone entry is keyed by its slot, unique: a record without
// one would take the next such record's phone entry from it.
TEST_F(SavingTest, ANewRecordWhoseLinkSlotCannotBeClaimedIsNotStored) {
  std::filesystem::create_directory(scratch.path() / "CLINKREC.DAT");
  keys.Type(" ");  // for the error's "Press any key"
  EXPECT_FALSE(StoreNewRecord(Contact({{kSurname, "Smith"}, {kCompany, "Acme Ltd"}})));
  EXPECT_TRUE(Stored().empty());
  ASSERT_EQ(keys.screensAtKeys.size(), 1u) << "the link file's error, once";
  const common::ScreenImage& shown = keys.screensAtKeys[0];
  std::string row25;
  for (int i = 0; i < 80; ++i) row25 += static_cast<char>(shown[24 * 160 + 2 * i]);
  EXPECT_NE(row25.find("CLINKREC.DAT"), std::string::npos) << row25;
}

// A batch longer than a lock cycle may hold goes in several cycles, each
// record with its keys and a slot of its own; an empty book's slot file
// grows by the batch.
TEST_F(SavingTest, ABatchIsStoredInBoundedCyclesEachRecordWithItsKeysAndSlot) {
  constexpr int kRecords = 2 * static_cast<int>(kBatchRecords) + 88;
  std::vector<Record> batch;
  for (int i = 0; i < kRecords; ++i)
    batch.push_back(Contact({{kSurname, "Hale" + std::to_string(i)}, {kCompany, "Kiln"}}));
  int cycles = 0;
  const std::vector<NewRecordOutcome> out = StoreNewRecords(batch, [&] { ++cycles; });
  ASSERT_EQ(out.size(), batch.size());
  EXPECT_GE(cycles, 3);
  std::set<std::int32_t> slots;
  for (const NewRecordOutcome& o : out) {
    EXPECT_EQ(o.store, NewStore::kStored);
    slots.insert(o.slot);
  }
  EXPECT_EQ(slots.size(), batch.size());
  EXPECT_EQ(*slots.rbegin(), kRecords - 1);
  const std::vector<Record> stored = Stored();
  ASSERT_EQ(stored.size(), batch.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_TRUE(SameFields(FirmBook(), stored[i], batch[i])) << i;
    EXPECT_EQ(LinkSlotOf(stored[i]), out[i].slot) << i;
    std::int32_t recNo = 0;
    isam::DbFindKey(Book.AddressSet, 2, recNo, RecordKey(Desc(), batch[i], 2));
    EXPECT_TRUE(isam::DbOk) << i;
  }
  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "CLINKREC.DAT"),
            static_cast<std::uintmax_t>(kRecords) * kSlotSize);
}

// Another station deletes the record shown; Update, or the save of an edit
// begun before the delete, discards the edit and shows the neighbour, so
// that the next Update does not meet the gone record again.
TEST_F(SavingTest, ARecordDeletedMeanwhileGivesWayToItsNeighbour) {
  const struct {
    const char* name;
    void (*command)(const Record& preEdit);
  } cases[] = {
      {"Update", [](const Record&) { UpdateRecord(); }},
      {"save of the edit", [](const Record& preEdit) { SaveUpdate(preEdit); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Record acme = Contact({{kSurname, "Smith"}, {kCompany, "Acme Ltd"}});
    const std::int32_t gone = Put(acme);
    const std::int32_t bolt = Put(Contact({{kSurname, "Jones"}, {kCompany, "Bolt & Co"}}));
    Book.CurrentRecNo = gone;
    Book.CurrentRecord = acme;
    Book.RecordShown = true;
    isam::DbLockAll();
    isam::DbDeleteKey(Book.AddressSet, 1, gone, RecordKey(Desc(), acme, 1));
    isam::DbDeleteKey(Book.AddressSet, 2, gone, RecordKey(Desc(), acme, 2));
    isam::DbDeleteRecord(Book.AddressSet, gone);
    isam::DbUnlockAll();
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    SetFieldText(FirmBook(), Book.CurrentRecord, kSurname, "Smithers");
    ShowRecord(Book.CurrentRecord);
    keys.messages.clear();

    c.command(acme);
    EXPECT_EQ(keys.messages, std::vector<std::string>{" " + std::string(kDeletedByOther)});
    EXPECT_EQ(Book.CurrentRecNo, bolt);
    EXPECT_EQ(Text(Book.CurrentRecord, kCompany), "Bolt & Co");
    std::string screen(reinterpret_cast<const char*>(platform::TextMemory()), 4000);
    std::string chars;
    for (std::size_t i = 0; i < screen.size(); i += 2) chars += screen[i];
    EXPECT_NE(chars.find("Bolt & Co"), std::string::npos);
    EXPECT_EQ(chars.find("Smithers"), std::string::npos) << "the discarded edit is still shown";
    isam::DbLockAll();  // the book empty again for the next case
    isam::DbDeleteKey(Book.AddressSet, 1, bolt, RecordKey(Desc(), Book.CurrentRecord, 1));
    isam::DbDeleteKey(Book.AddressSet, 2, bolt, RecordKey(Desc(), Book.CurrentRecord, 2));
    isam::DbDeleteRecord(Book.AddressSet, bolt);
    isam::DbUnlockAll();
    ASSERT_TRUE(Stored().empty());
  }
}

}  // namespace
}  // namespace book::testing
