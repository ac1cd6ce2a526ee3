// A store, an update and a delete killed just before each of their file
// operations in turn (n = 1, 2, ... until one runs through untouched), in
// both books: the next start opens the book, or finds a set not closed
// properly and "/BX" restores it; then the address set, the slot file and
// this book's phone entries agree, and the book holds exactly the records
// of before or of after a clean run, each once. The rebuild renumbers the
// records, so they are compared by content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "addressbook/book_repair.h"
#include "addressbook/saving.h"
#include "addressbook/tests/linked_book.h"
#include "homebook/home_record.h"
#include "homebook/homebook_book.h"
#include "isam/tests/child_process.h"

namespace book::testing {
namespace {

using Contents = std::multiset<std::string>;

// A book and the records of its tests: SetUp's three, the one a store adds
// and the edit an update makes to the second (both keys and the phone
// number, so that the phone entry changes too).
struct BookCase {
  const char* name;
  const BookDescription& (*desc)();
  std::vector<Record> (*fixture)();
  Record (*added)();
  void (*edit)(Record& r);
};

const BookCase kBooks[] = {
    {"FIRMBOOK", firmbook::FirmBook,
     [] {
       using namespace firmbook;
       std::vector<Record> records;
       for (const auto& [surname, company, phone] : {std::tuple{"Smith", "Acme Ltd", "0101"},
                                                     {"Jones", "Bolt & Co", "0202"},
                                                     {"Brown", "Acme Ltd", "0303"}}) {
         records.push_back(Contact({{kSurname, surname}, {kCompany, company}, {kPhoneNo, phone}}));
       }
       return records;
     },
     [] {
       using namespace firmbook;
       return Contact({{kSurname, "Green"}, {kCompany, "Acme Ltd"}, {kPhoneNo, "0404"}});
     },
     [](Record& r) {
       using namespace firmbook;
       SetFieldText(FirmBook(), r, kSurname, "Jonas");
       SetFieldText(FirmBook(), r, kCompany, "Bolt Brothers");
       SetFieldText(FirmBook(), r, kPhoneNo, "0909");
     }},
    {"HOMEBOOK", homebook::HomeBook,
     [] {
       using namespace homebook;
       std::vector<Record> records;
       for (const auto& [first, surname, phone] : {std::tuple{"Anna", "Smith", "0101"},
                                                   {"Bert", "Jones", "0202"},
                                                   {"Anna", "Brown", "0303"}}) {
         records.push_back(
             ContactIn(HomeBook(), {{kFirst, first}, {kSurname, surname}, {kHomeNo, phone}}));
       }
       return records;
     },
     [] {
       using namespace homebook;
       return ContactIn(HomeBook(), {{kFirst, "Gwen"}, {kSurname, "Green"}, {kHomeNo, "0404"}});
     },
     [](Record& r) {
       using namespace homebook;
       SetFieldText(HomeBook(), r, kFirst, "Bernd");
       SetFieldText(HomeBook(), r, kSurname, "Jonas");
       SetFieldText(HomeBook(), r, kHomeNo, "0909");
     }},
};

enum class Change { kStore, kUpdate, kDelete };

struct Case {
  const BookCase* book;
  Change change;
};

std::string CaseName(const Case& c) {
  static const char* const kNames[] = {"Store", "Update", "Delete"};
  return std::string(c.book->name) + kNames[static_cast<int>(c.change)];
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << CaseName(c);
}

class KilledChangeTest : public LinkedBookTest, public ::testing::WithParamInterface<Case> {
 protected:
  KilledChangeTest() { bookDesc = &GetParam().book->desc(); }

  std::vector<Record> FixtureRecords() const override { return GetParam().book->fixture(); }

  // The change as the screen makes it, on the book just opened: the store
  // of Add's F2, Update's save of the second record, Delete of it.
  void MakeChange() {
    const BookCase& b = *GetParam().book;
    switch (GetParam().change) {
      case Change::kStore:
        StoreNewRecord(b.added());
        return;
      case Change::kUpdate: {
        ShowStored(2);
        const Record preEdit = Book.CurrentRecord;
        b.edit(Book.CurrentRecord);
        SaveUpdate(preEdit);
        return;
      }
      case Change::kDelete:
        ShowStored(2);
        DeleteCurrent();
        return;
    }
  }

  // A child that opens the restored book, makes the change and closes the
  // book, killed just before its n-th file operation from the change on
  // (never for n = 0); whether it ran through untouched.
  bool RunChild(std::uint64_t n) {
    RestoreFiles();
    isam::testing::ChildProcess child([&](isam::testing::ChildProcess&) {
      if (!OpenBook()) return 2;
      // Y to the delete question, pressed after it appeared.
      for (int i = 0; i < 4; ++i) {
        keys.Idle(1);
        keys.Type("Y");
      }
      platform::KillAtFileOperation(n);
      MakeChange();
      CloseBook();
      platform::KillAtFileOperation(0);
      return 0;
    });
    EXPECT_TRUE(child.Started());
    const int code = child.Wait();
    EXPECT_TRUE(code == 0 || code == 128 + SIGKILL) << "the child ended with " << code;
    return code == 0;
  }

  // The book's live records by content, the link slot left out (the
  // rebuild may give a record a fresh one; CheckBook holds the slots
  // against the records).
  Contents StoredContents() {
    Contents contents;
    isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
    EXPECT_TRUE(isam::DbOk) << isam::DbError;
    for (const Record& r : Stored()) {
      Record bare = r;
      SetLinkSlot(bare, 0);
      contents.insert(std::string(bare.begin(), bare.begin() + Desc().recordLength));
    }
    CloseBook();
    return contents;
  }

  // The next start: both sets open, or one is refused as not closed
  // properly and "/BX" runs; whether it did.
  bool StartOrRebuild() {
    const bool opened = [] {
      isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase);
      if (!isam::DbOk) return false;
      isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
      return isam::DbOk;
    }();
    const int error = isam::DbError;
    CloseBook();
    if (opened) return false;
    EXPECT_EQ(error, isam::kErrSetNotUsable);
    RepairReport report;
    EXPECT_TRUE(RebuildBook(false, nullptr, report)) << "the rebuild failed";
    CloseBook();
    return true;
  }
};

// What a kill between two lock cycles of a change may leave in sets that
// open as sound: a slot claimed before the store's lock or given back
// after the delete's release, and a phone entry that follows its record
// in a cycle of its own (HOMEBOOK's new entry, every book's update). The
// book works with them; "/BX" puts them right.
bool IsLeftover(const std::string& fault) {
  for (const char* kind :
       {"is claimed by no record", "has no phone entry", "its phone entry differs"}) {
    if (fault.find(kind) != std::string::npos) return true;
  }
  return false;
}

TEST_P(KilledChangeTest, TheNextStartOrTheRebuildFindsTheChangeWholeOrNotThere) {
  RestoreFiles();
  const Contents before = StoredContents();
  ASSERT_TRUE(RunChild(0)) << "the clean run did not finish";
  ASSERT_TRUE(CheckBook().empty());
  CloseBook();
  const Contents after = StoredContents();
  ASSERT_NE(after, before) << "the clean run changed nothing";

  int kills = 0, rebuilt = 0, leftovers = 0, asBefore = 0;
  for (std::uint64_t n = 1;; ++n) {
    ASSERT_LT(n, 2000u) << "the change never runs through";
    SCOPED_TRACE("killed before file operation " + std::to_string(n));
    const bool untouched = RunChild(n);
    bool repaired = StartOrRebuild();
    std::vector<std::string> faults = CheckBook();
    CloseBook();
    const Contents started = StoredContents();
    if (!faults.empty() && !repaired && !untouched) {
      for (const std::string& f : faults) EXPECT_TRUE(IsLeftover(f)) << f;
      ++leftovers;
      RepairReport report;
      EXPECT_TRUE(RebuildBook(false, nullptr, report)) << "the rebuild failed";
      CloseBook();
      repaired = true;
      faults = CheckBook();
      CloseBook();
    }
    for (const std::string& f : faults)
      ADD_FAILURE() << "after the " << (repaired ? "rebuild" : "start") << ": " << f;
    const Contents now = StoredContents();
    EXPECT_EQ(now, started) << "the rebuild changed the records";
    if (untouched) {
      EXPECT_FALSE(repaired);
      EXPECT_EQ(now, after) << "the change ran through and is not there";
      break;
    }
    ++kills;
    rebuilt += repaired;
    ASSERT_TRUE(now == before || now == after)
        << "half-way: " << now.size() << " records, " << before.size() << " before, "
        << after.size() << " after";
    asBefore += now == before;
    if (HasFailure()) break;
  }
  // The loop met the states it is about: kills on both sides of the change.
  EXPECT_GT(asBefore, 0);
  EXPECT_LT(asBefore, kills);
  std::cout << CaseName(GetParam()) << ": " << kills << " kills, " << rebuilt << " rebuilt ("
            << leftovers << " for leftovers of a set that opened), " << asBefore << " as before\n";
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const BookCase& b : kBooks) {
    for (Change c : {Change::kStore, Change::kUpdate, Change::kDelete}) cases.push_back({&b, c});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BothBooks, KilledChangeTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace book::testing
