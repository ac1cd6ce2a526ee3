// Find's two searches over one small book whose record order differs from
// both key orders, so that the order of the offers shows which way ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "addressbook/find.h"
#include "addressbook/tests/book_fixture.h"

namespace book::testing {
namespace {

using namespace firmbook;

class FindSearchTest : public BookTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since Put stores into the book it prepares.
    BookTest::SetUp();
    // The order of these calls matters: the sequential search offers records in it, and so does
    // key 1 among records of the same company.
    Put(Contact({{kFirst, "Zoe"}, {kSurname, "Smith"}, {kCompany, "Brick Co"}}));
    Put(Contact({{kFirst, "Carl"}, {kSurname, "Blacksmith"}, {kCompany, "Acme Ltd"}}));
    Put(Contact({{kFirst, "Eve"}, {kSurname, "Smith"}, {kCompany, "Acme Ltd"}}));
    Put(Contact({{kFirst, "Dora"}, {kSurname, "Smythe"}, {kCompany, "Crane plc"}}));
    Put(Contact({{kFirst, "Bob"}, {kSurname, "Smithers"}, {kCompany, "Acme Ltd"}}));
    Put(Contact({{kFirst, "Anna"}, {kSurname, "Smith"}, {kCompany, "Acme Ltd"}}));
    Put(Contact({{kFirst, "Hal"}, {kSurname, "Smith"}, {kCompany, "Acme Tools"}}));
    Put(Contact({{kFirst, "Zack"}, {kSurname, "Featherstonehaugh"}, {kCompany, "Dune"}}));
    Put(Contact({{kSurname, "Featherstonehaugh"}, {kCompany, "Dune"}}));
    Put(Contact({{kFirst, "Anna"}, {kSurname, "Featherstonehaugh"}, {kCompany, "Dune"}}));
    Put(Contact({{kFirst, "Al"}, {kSurname, "Featherstonbury"}, {kCompany, "Dune"}}));
  }

  // Without a first name the surname stands alone, with no blank before it, so the nameless record
  // reads "Featherstonehaugh".
  static std::string Who(const Record& r) {
    return Text(r, kFirst).empty() ? Text(r, kSurname) : Text(r, kFirst) + " " + Text(r, kSurname);
  }
};

struct FindCase {
  const char* name;
  std::map<int, std::string_view> criteria;
  // Whether FindKeyFor should give a key for these criteria; false means the data file is read in
  // sequence.
  bool keySearch;
  std::string answers;  // one per offer; N after the last given
  std::vector<std::string> offered;
  std::string current;  // "" when nothing became current
};

TEST_F(FindSearchTest, OffersTheMatchesOfEachSearchInItsOrder) {
  // The surname cases fit keys made of the surname followed by the first name: SMITHERSBOB falls
  // between SMITHANNA and SMITHEVE, which puts Bob second. Likewise Al Featherstonbury, cut to ten
  // letters, sorts among the Featherstonehaughs, so the search must step over him and go on to
  // Anna and Zack. Carl Blacksmith is not offered for "smi", as a match starts at the field's
  // beginning.
  const std::vector<FindCase> cases = {
      {"surname on key 2 in key order, stopping after SMI",
       {{kSurname, "smi"}},
       true,
       "",
       {"Anna Smith", "Bob Smithers", "Eve Smith", "Hal Smith", "Zoe Smith"},
       "Zoe Smith"},
      {"company and surname on key 1, other surnames passed",
       {{kCompany, "acme"}, {kSurname, "smi"}},
       true,
       "",
       {"Eve Smith", "Bob Smithers", "Anna Smith", "Hal Smith"},
       "Hal Smith"},
      {"first name only reads the data file",
       {{kFirst, "anna"}},
       false,
       "",
       {"Anna Smith", "Anna Featherstonehaugh"},
       "Anna Featherstonehaugh"},
      {"a surname longer than key 2 holds finds every one of that surname, past another "
       "sharing its first 10 letters",
       {{kSurname, "Featherstonehaugh"}},
       true,
       "",
       {"Featherstonehaugh", "Anna Featherstonehaugh", "Zack Featherstonehaugh"},
       "Zack Featherstonehaugh"},
      {"Y on the second offer makes it current",
       {{kSurname, "smith"}},
       true,
       "NY",
       {"Anna Smith", "Bob Smithers"},
       "Bob Smithers"},
      {"Esc on the first offer ends the search on it",
       {{kCompany, "crane"}},
       true,
       "\x1b",
       {"Dora Smythe"},
       "Dora Smythe"},
      {"criteria outside the key fields take the sequential search",
       {{kSurname, "smith"}, {kFirst, "e"}},
       false,
       "",
       {"Eve Smith"},
       "Eve Smith"},
      {"nothing matching", {{kSurname, "Jones"}}, true, "", {}, ""},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    Record criteria = ClearedRecord();
    for (const auto& [field, text] : c.criteria) SetFieldText(Desc(), criteria, field, text);
    EXPECT_EQ(FindKeyFor(criteria) != nullptr, c.keySearch);

    // The cases share one book, so the flag left by the case before must be cleared, or "nothing
    // matching" would seem to have shown a record.
    Book.RecordShown = false;
    std::vector<std::string> offered;
    std::vector<std::int32_t> numbers;
    // The callback is given only a record number; it reads the name from Book.CurrentRecord, which
    // the search must have filled before calling.
    const SearchResult result = SearchRecords(criteria, [&](std::int32_t recNo) {
      offered.push_back(Who(Book.CurrentRecord));
      numbers.push_back(recNo);
      const std::size_t i = offered.size() - 1;
      // With "NY" offer 0 gets N and offer 1 gets Y, which ends the search after two offers. An
      // empty string declines every offer.
      return static_cast<common::KeyCode>(i < c.answers.size() ? c.answers[i] : 'N');
    });
    EXPECT_EQ(offered, c.offered);
    // Declining everything still leaves a record shown: the last one offered stays current. Only a
    // search without offers shows none.
    EXPECT_EQ(result.shown, !c.offered.empty());
    EXPECT_EQ(Book.RecordShown, !c.offered.empty());
    // A case without offers has no current name, and numbers would be empty, so back() must not be
    // reached.
    if (!c.current.empty()) {
      EXPECT_EQ(Who(Book.CurrentRecord), c.current);
      EXPECT_EQ(Book.CurrentRecNo, numbers.back());
    }
  }
}

TEST_F(FindSearchTest, ChoosesTheKeyOfTheFirstKeyFieldWithText) {
  // The company decides although the surname is given first here: the order of the key fields
  // counts, not that of the criteria.
  Record criteria = Contact({{kSurname, "smi"}, {kCompany, "acme"}});
  ASSERT_NE(FindKeyFor(criteria), nullptr);
  EXPECT_EQ(FindKeyFor(criteria)->keyNo, 1);
  criteria = Contact({{kSurname, "smi"}});
  EXPECT_EQ(FindKeyFor(criteria)->keyNo, 2);
  EXPECT_EQ(FindKeyFor(ClearedRecord()), nullptr);
}

TEST_F(FindSearchTest, NextAfterAFindOnKey2GoesOnFromTheRecordShownInCompanyOrder) {
  // Bob Smithers is the second of three Acme Ltd records in key 1 order.
  const Record criteria = Contact({{kSurname, "smithers"}});
  SearchRecords(criteria, [](std::int32_t) { return common::KeyCode{'Y'}; });
  ASSERT_EQ(Text(Book.CurrentRecord, kFirst), "Bob");
  std::int32_t recNo = Book.CurrentRecNo;
  // The search ran on key 2, so the key 1 text has to be built from the record shown. Together
  // with the record number it marks the place to go on from, which the company alone could not do
  // among several Acme Ltd records.
  std::string key = RecordKey(Desc(), Book.CurrentRecord, 1);
  isam::DbNextKey(Book.AddressSet, 1, recNo, key);
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  Record next{};
  isam::DbGetRecordRaw(Book.AddressSet, recNo, next.data());
  EXPECT_EQ(Who(next), "Anna Smith");
  // Both calls move recNo and key along: from Anna the first step back returns to Bob and the
  // second reaches Eve.
  isam::DbPrevKey(Book.AddressSet, 1, recNo, key);
  isam::DbPrevKey(Book.AddressSet, 1, recNo, key);
  isam::DbGetRecordRaw(Book.AddressSet, recNo, next.data());
  EXPECT_EQ(Who(next), "Eve Smith");
}

TEST_F(FindSearchTest, ASearchValueAboveEveryKeyShowsItsErrorAndFindsNothing) {
  // "zzz" sorts after every surname in the book, so there is no key at or above it to start from.
  const Record criteria = Contact({{kSurname, "zzz"}});
  const SearchResult result =
      SearchRecords(criteria, [](std::int32_t) { return common::KeyCode{'N'}; });
  EXPECT_FALSE(result.shown);
  ASSERT_FALSE(keys.messages.empty());
  EXPECT_EQ(keys.messages.front(), "  Error  : 10210");
}

TEST_F(FindSearchTest, DeletedRecordsAreNeverOffered) {
  std::int32_t recNo = Put(Contact({{kFirst, "Gone"}, {kSurname, "Away"}}));
  isam::DbLockAll();
  isam::DbDeleteRecord(Book.AddressSet, recNo);
  isam::DbUnlockAll();
  int offers = 0;
  // A first name alone takes the sequential search, which walks the data file itself and so has to
  // tell deleted records from live ones.
  SearchRecords(Contact({{kFirst, "gone"}}), [&](std::int32_t) {
    ++offers;
    return common::KeyCode{'N'};
  });
  EXPECT_EQ(offers, 0);
}

// A key whose record cannot be read: its error is shown, the search goes
// on, and what the buffer held before is not offered in its name.
TEST_F(FindSearchTest, AKeyWhoseRecordCannotBeReadIsPassedOver) {
  isam::DbLockAll();
  // Record 99 does not exist in this book of eleven. Its key sorts after SMITHEVE and before
  // SMITHHAL, so good matches lie on both sides, and a search that stopped at the error would miss
  // Hal and Zoe.
  isam::DbAddKey(Book.AddressSet, 2, 99, "SMITHF");
  isam::DbUnlockAll();
  std::vector<std::int32_t> offered;
  SearchRecords(Contact({{kSurname, "smith"}}), [&](std::int32_t recNo) {
    offered.push_back(recNo);
    return common::KeyCode{'N'};
  });
  // If the failed read were ignored, 99 would be offered with the previous record, Eve Smith,
  // still in the buffer.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 99), 0);
  EXPECT_EQ(offered.size(), 5u);  // the four Smiths and Smithers
  ASSERT_FALSE(keys.messages.empty());
  EXPECT_EQ(keys.messages.front(), "  Error  : 10070");
}

}  // namespace
}  // namespace book::testing
