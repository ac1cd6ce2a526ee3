// A store, an update and a delete with a file operation failing at every
// place in turn (the n-th operation for n = 1, 2, ... until one gets
// through untouched): the address book and the slot file are each time
// either as before or as after a clean run, never half-way; the phone book
// follows the address book or stays as it was, never ahead of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <utility>

#include "addressbook/link_slots.h"
#include "addressbook/phone_book.h"
#include "addressbook/saving.h"
#include "addressbook/tests/book_fixture.h"
#include "addressbook/tests/linked_book.h"

namespace book::testing {
namespace {

using namespace firmbook;
using Keys = std::vector<std::pair<std::string, std::int32_t>>;

// A file set as the engine gives it: live records by number and every key.
struct SetImage {
  std::map<std::int32_t, std::string> records;
  std::vector<Keys> keys;
  bool operator==(const SetImage&) const = default;
};

// linkSlotAt: where the records hold their link slot, left out of the
// image (a slot is checked against the slot file instead), or -1.
SetImage ImageOf(isam::FileSet* fs, std::size_t recordLength, int keyCount, int linkSlotAt = -1) {
  SetImage image;
  std::string bytes(recordLength, '\0');
  for (std::int32_t n = 1; n < isam::DbFileLength(fs); ++n) {
    isam::DbGetRecordRaw(fs, n, bytes.data());
    if (!isam::DbOk || bytes.compare(0, 4, std::string(4, '\0')) != 0) continue;
    image.records[n] = bytes;
    if (linkSlotAt >= 0) image.records[n].replace(linkSlotAt, 4, 4, '\0');
  }
  for (int keyNo = 1; keyNo <= keyCount; ++keyNo) {
    Keys keys;
    isam::DbClearKey(fs, keyNo);
    for (;;) {
      std::int32_t recNo = 0;
      std::string key;
      isam::DbNextKey(fs, keyNo, recNo, key);
      if (!isam::DbOk) break;
      keys.emplace_back(key, recNo);
    }
    image.keys.push_back(std::move(keys));
  }
  return image;
}

// The slot file's bytes without the free slots at its end: a slot
// claimed and given back is as good as none.
std::string ClaimedSlots(std::string bytes) {
  const std::string freeSlot = std::string(1, char(kSlotNameLength)) + kFreeMark;
  while (bytes.size() >= freeSlot.size() &&
         bytes.compare(bytes.size() - freeSlot.size(), freeSlot.size(), freeSlot) == 0) {
    bytes.resize(bytes.size() - freeSlot.size());
  }
  return bytes;
}

// What a change may touch: the address book, the phone book, the slot file.
struct BookImage {
  SetImage address, phone;
  std::string slots;
};

std::ostream& operator<<(std::ostream& out, const SetImage& s) {
  out << s.records.size() << " records, keys";
  for (const Keys& k : s.keys) out << " " << k.size();
  return out;
}

class SavingFaultTest : public LinkedBookTest, public ::testing::WithParamInterface<int> {
 protected:
  BookImage Image() const {
    return {ImageOf(Book.AddressSet, Desc().recordLength, 2, kLinkSlotOffset),
            ImageOf(Book.PhoneSet, kPhoneRecordLength, 3),
            ClaimedSlots(FileBytes(scratch.path() / "CLINKREC.DAT"))};
  }

  // Every live record's slot is claimed in the slot file (open book).
  void ExpectSlotsClaimed() const {
    const std::string slots = FileBytes(scratch.path() / "CLINKREC.DAT");
    const std::string freeSlot = std::string(1, char(kSlotNameLength)) + kFreeMark;
    for (std::int32_t n = 1; n < isam::DbFileLength(Book.AddressSet); ++n) {
      Record r = ClearedRecord();
      isam::DbGetRecordRaw(Book.AddressSet, n, r.data());
      if (!isam::DbOk || ReservedOf(r) != 0) continue;
      const std::size_t at = static_cast<std::size_t>(LinkSlotOf(r)) * kSlotSize;
      EXPECT_TRUE(at + kSlotSize <= slots.size() && slots.compare(at, kSlotSize, freeSlot) != 0)
          << "record " << n << " holds slot " << LinkSlotOf(r) << ", which is not claimed";
    }
  }

  // Runs change on the restored book with the n-th file operation failing
  // (none for n = 0): the images before and after, and whether the n-th
  // operation came at all.
  struct Run {
    BookImage before, after;
    bool reached = false;
  };
  Run RunWith(std::uint64_t n, std::int32_t shown, const std::function<void()>& change) {
    Run run;
    RestoreBook();
    run.before = Image();
    // Opened afresh, so that the change reads its pages from the files
    // inside its steps rather than finding them in the pool.
    CloseBook();
    EXPECT_TRUE(OpenBook()) << isam::DbError;
    if (shown != 0) ShowStored(shown);
    // Y to every question (the delete question, the lock question once a
    // failure is taken for a refusal) and a key for every "Press any key",
    // each pressed after what it answers appeared.
    for (int i = 0; i < 8; ++i) {
      keys.Idle(1);
      keys.Type("Y");
    }
    platform::FailFileOperation(n, GetParam());
    change();
    run.reached = n != 0 && platform::FailFileOperation(0) >= n;
    run.after = Image();
    while (!keys.ScriptEmpty()) keys.ReadRawKey();
    return run;
  }

  // Every failing operation of change in turn, held against a clean run;
  // record shown (0 for none) is on screen before it.
  void ExpectNeverHalfWay(std::int32_t shown, const std::function<void()>& change) {
    const BookImage clean = RunWith(0, shown, change).after;
    CloseBook();
    int asBefore = 0, done = 0;
    for (std::uint64_t n = 1;; ++n) {
      ASSERT_LT(n, 2000u) << "the change never gets through";
      const Run run = RunWith(n, shown, change);
      const BookImage& b = run.before;
      const BookImage& a = run.after;
      SCOPED_TRACE("failure at file operation " + std::to_string(n));
      if (!run.reached) {
        EXPECT_EQ(a.address, clean.address);
        break;
      }
      const bool addressBefore = a.address == b.address;
      const bool addressDone = a.address == clean.address;
      ASSERT_TRUE(addressBefore || addressDone) << "half-way: " << a.address;
      EXPECT_TRUE(a.phone == b.phone || a.phone == clean.phone) << "half-way: " << a.phone;
      EXPECT_TRUE(addressDone || a.phone == b.phone) << "a phone entry ahead of its record";
      CloseBook();
      // Whatever stands in memory is what the files hold once released,
      // or the set is refused for the rebuild.
      const bool refused = !OpenBook();
      if (refused) {
        EXPECT_EQ(isam::DbError, isam::kErrSetNotUsable);
      } else {
        EXPECT_EQ(ImageOf(Book.AddressSet, Desc().recordLength, 2, kLinkSlotOffset), a.address);
        if (!addressBefore) ExpectSlotsClaimed();
      }
      CloseBook();
      // The slot file goes with the records; a slot is given back only
      // with its record gone for good (not while a refused set may still
      // hold it).
      if (addressBefore) {
        EXPECT_EQ(a.slots, b.slots) << "a slot left claimed by no record";
      }
      asBefore += addressBefore;
      done += addressDone && !addressBefore;
      if (HasFailure()) break;
    }
    EXPECT_GT(asBefore, 0);
    RecordProperty("asBefore", asBefore);
    RecordProperty("done", done);
  }
};

TEST_P(SavingFaultTest, AStoreIsWholeOrNotThere) {
  ExpectNeverHalfWay(0, [] {
    StoreNewRecord(Contact({{kSurname, "Green"}, {kCompany, "Acme Ltd"}}));
  });
}

TEST_P(SavingFaultTest, AnUpdateIsWholeOrNotThere) {
  ExpectNeverHalfWay(2, [] {
    const Record preEdit = Book.CurrentRecord;
    SetFieldText(FirmBook(), Book.CurrentRecord, kSurname, "Jonas");
    SetFieldText(FirmBook(), Book.CurrentRecord, kCompany, "Bolt Brothers");
    SaveUpdate(preEdit);
  });
}

TEST_P(SavingFaultTest, ADeleteIsWholeOrNotThere) {
  ExpectNeverHalfWay(2, [] { DeleteCurrent(); });
}

// A drive gone, a full disk, and a region another station locks (which the
// engine reports as a refusal: the lock question, then the change again).
INSTANTIATE_TEST_SUITE_P(Faults, SavingFaultTest,
                         ::testing::Values(platform::kDosDriveNotReady, platform::kDosDiskFull,
                                           platform::kDosLockViolation),
                         [](const auto& info) { return "DosError" + std::to_string(info.param); });

}  // namespace
}  // namespace book::testing
