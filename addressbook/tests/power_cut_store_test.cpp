// New contacts stored into a book of 200 with the phone link on, replayed
// as power cuts at random moments (the host's cache lost, what the engine
// committed kept, any part of what it wrote since): the address set and
// PHONE30 each open sound with every contact whose store had returned, or
// are refused as unfinished and rebuilt with all of them. Neither ever
// opens as sound while its indexes disagree with its records.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "addressbook/phone_book.h"
#include "addressbook/saving.h"
#include "addressbook/tests/book_fixture.h"
#include "isam/index_check.h"
#include "isam/rebuild.h"
#include "platform/testing/power_cut_recorder.h"

namespace book::testing {
namespace {

using firmbook::kCompany;
using firmbook::kFirst;
using firmbook::kPhoneNo;
using firmbook::kSurname;

using KeyOf = std::function<std::string(const std::uint8_t* record, int keyNo)>;

// One file set of the book as the test looks at it.
struct SetShape {
  std::string base;
  std::int32_t recordLength;
  int keyCount;
  isam::KeyTable keys;
  KeyOf keyOf;
  std::uint32_t nameAt;                   // where the surname (or phone name) text begins
  isam::RecordFilter isRecord = nullptr;  // what the book's rebuild keeps
};

isam::KeyTable KeysOf(std::initializer_list<isam::KeySpec> keys) {
  isam::KeyTable table{};
  int i = 0;
  for (const isam::KeySpec& k : keys) table[i++] = k;
  return table;
}

// The names of the live records; "" when the set is sound, otherwise what
// is wrong: a tree, the free chain, or an index that does not hold
// exactly the records' keys.
std::string Examine(isam::FileSet* fs, const SetShape& shape, std::multiset<std::string>& names) {
  for (int k = 1; k <= shape.keyCount; ++k) {
    auto report = isam::CheckIndex(fs, k);
    if (!report.empty()) return "key " + std::to_string(k) + ": " + report.front();
  }
  if (auto data = isam::CheckDataFile(fs); !data.empty()) return data.front();
  std::vector<std::set<std::pair<std::string, std::int32_t>>> wanted(shape.keyCount + 1);
  std::vector<std::uint8_t> r(std::size_t(shape.recordLength));
  for (std::int32_t n = 1; n < isam::DbFileLength(fs); ++n) {
    isam::DbGetRecord(fs, n, r.data());
    if (!isam::DbOk) return "record " + std::to_string(n) + ": " + std::to_string(isam::DbError);
    if (r[0] || r[1] || r[2] || r[3]) continue;
    const std::uint8_t* text = r.data() + shape.nameAt;
    names.insert(std::string(reinterpret_cast<const char*>(text) + 1, text[0]));
    for (int k = 1; k <= shape.keyCount; ++k) wanted[k].insert({shape.keyOf(r.data(), k), n});
  }
  for (int k = 1; k <= shape.keyCount; ++k) {
    std::set<std::pair<std::string, std::int32_t>> found;
    std::int32_t n = 0;
    std::string key;
    isam::DbClearKey(fs, k);
    for (isam::DbNextKey(fs, k, n, key); isam::DbOk; isam::DbNextKey(fs, k, n, key))
      found.insert({key, n});
    if (found != wanted[k]) return "key " + std::to_string(k) + " does not hold the records' keys";
  }
  return "";
}

std::string SurnameOf(int i) {
  char name[16];
  (void)std::snprintf(name, sizeof name, "SURNAME%04d", i);
  return name;
}

class PowerCutStoreTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    Book.PhoneDir = Book.DataDir;
    Book.PhoneBase = Book.DataDir + std::string(kPhoneBookFile);
    isam::DbCreateFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength, 3, phone.keys);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    Book.PhoneLinkOn = true;
  }
  void TearDown() override {
    if (Book.PhoneSet) isam::DbCloseFileSet(Book.PhoneSet);
    Book.PhoneLinkOn = false;
    BookTest::TearDown();
  }

  static bool Store(int i) {
    const std::string surname = SurnameOf(i), phoneNo = "0123 " + std::to_string(i);
    return StoreNewRecord(Contact(
        {{kFirst, "Ann"}, {kSurname, surname}, {kCompany, "Cut Ltd"}, {kPhoneNo, phoneNo}}));
  }

  // The set after a cut: opened and examined, or refused, rebuilt and
  // examined; false when it opened as sound while damaged.
  bool Settle(const SetShape& shape, std::multiset<std::string>& names, bool& refused) {
    isam::FileSet* fs = nullptr;
    isam::DbOpenFileSet(fs, shape.base);
    refused = !isam::DbOk;
    if (refused) {
      EXPECT_EQ(isam::DbError, isam::kErrSetNotUsable) << shape.base;
      isam::RebuildFileSet(
          shape.base, shape.recordLength, shape.keyCount, shape.keys,
          [&](const void* r, int k) { return shape.keyOf(static_cast<const std::uint8_t*>(r), k); },
          shape.isRecord);
      EXPECT_TRUE(isam::DbOk) << isam::DbError;
      isam::DbOpenFileSet(fs, shape.base);
      EXPECT_TRUE(isam::DbOk) << isam::DbError;
      if (!isam::DbOk) return true;
    }
    const std::string wrong = Examine(fs, shape, names);
    isam::DbCloseFileSet(fs);
    EXPECT_EQ(wrong, "") << shape.base << (refused ? " after the rebuild" : " opened as sound");
    return wrong.empty();
  }

  SetShape phone{"",
                 kPhoneRecordLength,
                 3,
                 KeysOf({{25, 1}, {40, 1}, {50, 0}}),
                 [](const std::uint8_t* r, int k) {
                   PhoneRecord p;
                   std::memcpy(&p, r, sizeof p);
                   return PhoneKey(p, k);
                 },
                 8,
                 IsBookEntry};
};

TEST_F(PowerCutStoreTest, EveryStoreThatReturnedIsThereAfterACut) {
  constexpr int kBefore = 200, kStores = 40, kCuts = 300;
  for (int i = 1; i <= kBefore; ++i) ASSERT_TRUE(Store(i));
  isam::DbCloseFileSet(Book.PhoneSet);
  isam::DbCloseFileSet(Book.AddressSet);
  ASSERT_TRUE(isam::DbOk);

  const SetShape address{
      Book.NamesBase,
      Desc().recordLength,
      2,
      KeysOf({{std::uint8_t(Desc().key1Length), 1}, {std::uint8_t(Desc().key2Length), 1}}),
      [](const std::uint8_t* r, int k) {
        Record rec{};
        std::memcpy(rec.data(), r, std::size_t(Desc().recordLength));
        return RecordKey(Desc(), rec, k);
      },
      std::uint32_t(Desc().Field(kSurname).offset),
      [](const void* r) {
        Record rec = ClearedRecord();
        std::memcpy(rec.data(), r, std::size_t(Desc().recordLength));
        return !IsEmptyRecord(Desc(), rec);
      }};
  phone.base = Book.PhoneBase;

  // The stores, recorded: the steps before and after each.
  platform::testing::PowerCutRecorder recorder({scratch.path().string()});
  isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase);
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
  ASSERT_TRUE(isam::DbOk) << isam::DbError;
  std::vector<std::pair<std::size_t, std::size_t>> steps;
  for (int i = kBefore + 1; i <= kBefore + kStores; ++i) {
    const std::size_t begun = recorder.Steps();
    ASSERT_TRUE(Store(i));
    steps.push_back({begun, recorder.Steps()});
  }
  isam::DbCloseFileSet(Book.PhoneSet);
  isam::DbCloseFileSet(Book.AddressSet);
  ASSERT_TRUE(isam::DbOk);
  recorder.Stop();

  std::mt19937 rng(20260301);
  int refusedAddress = 0, refusedPhone = 0, lost = 0;
  for (int cut = 0; cut < kCuts; ++cut) {
    const std::size_t at = rng() % (recorder.Steps() + 1);
    SCOPED_TRACE("cut after step " + std::to_string(at) + " of " +
                 std::to_string(recorder.Steps()));
    std::set<std::string> mustBe, mayBe;
    for (int i = 1; i <= kBefore; ++i) mustBe.insert(SurnameOf(i));
    for (int s = 0; s < kStores; ++s) {
      if (steps[s].second <= at)
        mustBe.insert(SurnameOf(kBefore + 1 + s));
      else if (steps[s].first < at)
        mayBe.insert(SurnameOf(kBefore + 1 + s));
    }
    recorder.LeaveDiskOfCut(at, rng);

    bool refused = false;
    const SetShape* shapes[] = {&address, &phone};
    for (const SetShape* shape : shapes) {
      std::multiset<std::string> names;
      ASSERT_TRUE(Settle(*shape, names, refused));
      (shape == &address ? refusedAddress : refusedPhone) += refused;
      // Surnames are stored as typed or upper-cased, as the field says.
      std::multiset<std::string> upper;
      for (std::string n : names) {
        for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        upper.insert(n);
      }
      for (const std::string& n : mustBe) {
        if (!upper.count(n)) ++lost;
        EXPECT_EQ(upper.count(n), 1u) << shape->base << ": " << n;
      }
      for (const std::string& n : upper) {
        EXPECT_TRUE(mustBe.count(n) || mayBe.count(n)) << shape->base << ": " << n << " unknown";
      }
    }
    if (HasFailure()) break;
  }
  RecordProperty("cuts", kCuts);
  RecordProperty("address_refused_and_rebuilt", refusedAddress);
  RecordProperty("phone_refused_and_rebuilt", refusedPhone);
  RecordProperty("lost", lost);
  std::printf("power cuts: %d, address set refused and rebuilt %d, PHONE30 %d, stores lost %d\n",
              kCuts, refusedAddress, refusedPhone, lost);
}

}  // namespace
}  // namespace book::testing
