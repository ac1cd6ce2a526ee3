/*
 * Keeps the phone book in step with the address records: one entry per linked record, reachable
 * through three index keys. The public calls do nothing and report success when PhoneLinkOn is
 * false; otherwise they run inside Locked. Update and delete first find the entry by key 3, then
 * change record and keys one step at a time, noting in UndoSteps how to take each step back. A
 * failed change is rolled back inside the work, so before Locked releases a lock it took.
 */
#include "firmbook/book/phone_book.h"

#include <functional>
#include <vector>

#include "common/text_utils.h"
#include "firmbook/book/lock_retry.h"
#include "firmbook/book/state.h"
#include "isam/database.h"

namespace book {

namespace {

constexpr int kPhoneKeys = 3;
constexpr std::size_t kKey3Length = 50;

// The steps of one change done so far, undone in reverse order when a later
// one fails while the write lock is still held, so that no entry is left
// without its keys or a key without its entry.
class UndoSteps {
 public:
  void Add(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  void Undo() {
    bool shown = false;
    // If key 3 fails after the record and keys 1 and 2 were added, this removes key 2, key 1 and
    // then the record. A step that fails does not stop the others, and only the first error is
    // shown.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      (*it)();
      if (!isam::DbOk && !shown) {
        ShowDbError(isam::DbError);
        shown = true;
      }
    }
    steps_.clear();
  }

 private:
  std::vector<std::function<void()>> steps_;
};

// Slot 12 with phoneLetter X and directory C:\BOOK gives X12C:\BOOK. The directory keeps equal
// slot numbers of different books apart, as far as the cut at kKey3Length lets it count.
std::string Key3(std::int32_t linkSlot, std::string_view sourceDir) {
  std::string key = std::string(1, Desc().phoneLetter) + common::IntToStr(linkSlot);
  key += sourceDir;
  if (key.size() > kKey3Length) key.resize(kKey3Length);
  return key;
}

// Tells a key removed by this change from one that was already missing, because only the first may
// be put back by an undo.
enum class KeyGone { kDeleted, kWasGone, kFailed };

// Deletes a key; one that is not there counts as deleted.
KeyGone DeleteKey(int keyNo, std::int32_t recNo, const std::string& key) {
  if (!RetryCall([&] { isam::DbDeleteKey(Book.PhoneSet, keyNo, recNo, key); }))
    return KeyGone::kFailed;
  if (isam::DbOk) return KeyGone::kDeleted;
  if (isam::DbError == isam::kErrDeleteKeyNotFound) return KeyGone::kWasGone;
  ShowDbError(isam::DbError);
  return KeyGone::kFailed;
}

// Deletes the keys of an entry, noting each for the undo.
bool DeleteKeys(const std::string (&keys)[kPhoneKeys], std::int32_t recNo, UndoSteps& undo) {
  isam::FileSet* fs = Book.PhoneSet;
  for (int keyNo = 1; keyNo <= kPhoneKeys; ++keyNo) {
    const std::string& key = keys[keyNo - 1];
    switch (DeleteKey(keyNo, recNo, key)) {
      case KeyGone::kFailed:
        return false;
      case KeyGone::kDeleted:
        // The captures are copies, key included although it is a reference here, so the step stays
        // valid after the caller's array is gone.
        undo.Add([=] { isam::DbAddKey(fs, keyNo, recNo, key); });
        break;
      // Nothing to note: an undo would add a key the index did not hold before.
      case KeyGone::kWasGone:
        break;
    }
  }
  return true;
}

bool AddKeys(const PhoneRecord& p, std::int32_t recNo, UndoSteps& undo) {
  isam::FileSet* fs = Book.PhoneSet;
  for (int keyNo = 1; keyNo <= kPhoneKeys; ++keyNo) {
    const std::string key = PhoneKey(p, keyNo);
    // The key that fails gets no undo step; those added before it are already noted, and the
    // caller runs Undo.
    if (!RetryChange([&] { isam::DbAddKey(fs, keyNo, recNo, key); })) return false;
    undo.Add([=] { isam::DbDeleteKey(fs, keyNo, recNo, key); });
  }
  return true;
}

// The entry of the address record with linkSlot: its record number and
// content; false (the error number shown) when it is not found or cannot
// be read.
bool FindEntry(std::int32_t linkSlot, std::int32_t& recNo, PhoneRecord& entry) {
  isam::FileSet* fs = Book.PhoneSet;
  const std::string key = Key3(linkSlot, Book.DataDir);
  if (!RetryCall([&] { isam::DbClearKey(fs, 3); })) return false;
  if (!RetryCall([&] { isam::DbFindKey(fs, 3, recNo, key); })) return false;
  // Reads the record only when the key was found. A key not found skips this and has its error
  // shown by the next line.
  if (isam::DbOk && !RetryCall([&] { isam::DbGetRecord(fs, recNo, &entry); })) return false;
  if (!isam::DbOk) ShowDbError(isam::DbError);
  return isam::DbOk;
}

bool AddEntry(const PhoneRecord& p) {
  isam::FileSet* fs = Book.PhoneSet;
  UndoSteps undo;
  std::int32_t recNo = 0;
  if (!RetryChange([&] { isam::DbAddRecord(fs, recNo, &p); })) return false;
  // Noted only after the add has filled recNo, since the capture copies its value at this point.
  undo.Add([=] { isam::DbDeleteRecord(fs, recNo); });
  if (AddKeys(p, recNo, undo)) return true;
  undo.Undo();
  return false;
}

bool DeleteEntry(std::int32_t recNo, const PhoneRecord& entry) {
  isam::FileSet* fs = Book.PhoneSet;
  UndoSteps undo;
  // Key 3 is built from Book.DataDir, the same text FindEntry searched with, not from the entry's
  // SourceDir.
  const std::string keys[kPhoneKeys] = {PhoneKey(entry, 1), PhoneKey(entry, 2),
                                        Key3(entry.LinkSlot, Book.DataDir)};
  // The record goes last: while it still exists, the deleted keys can be added back under the same
  // recNo. As the final step it needs no undo of its own.
  if (DeleteKeys(keys, recNo, undo) && RetryChange([&] { isam::DbDeleteRecord(fs, recNo); })) {
    return true;
  }
  undo.Undo();
  return false;
}

bool ReplaceEntry(std::int32_t recNo, const PhoneRecord& entry, PhoneRecord p) {
  isam::FileSet* fs = Book.PhoneSet;
  // The entry keeps the slot it was found by; p is taken by value so that it can be altered here.
  p.LinkSlot = entry.LinkSlot.Get();
  UndoSteps undo;
  if (!RetryChange([&] { isam::DbPutRecord(fs, recNo, &p); })) return false;
  undo.Add([=] { isam::DbPutRecord(fs, recNo, &entry); });
  // Built from the old content, as the indexes still hold those keys. A name changed from Smith to
  // Jones deletes SMITH and adds JONES; unchanged keys are deleted and added again too.
  const std::string oldKeys[kPhoneKeys] = {PhoneKey(entry, 1), PhoneKey(entry, 2),
                                           Key3(entry.LinkSlot, Book.DataDir)};
  if (DeleteKeys(oldKeys, recNo, undo) && AddKeys(p, recNo, undo)) return true;
  undo.Undo();
  return false;
}

// The lock cycle around work, unless the caller holds the lock.
bool Locked(bool inLock, const std::function<bool()>& work) {
  // When the lock is refused, work never runs and nothing has changed. A caller that holds the
  // lock keeps it afterwards, as it may have steps of its own left.
  if (!inLock && !LockForWrite()) return false;
  const bool ok = work();
  if (!inLock) UnlockForWrite();
  return ok;
}

}  // namespace

PhoneRecord PhoneEntryOf(const Record& r) {
  const BookDescription& d = Desc();
  PhoneRecord p{};
  p.Reserved = 0;
  p.Owner = 0;
  p.Name = FieldText(d, r, d.phoneNameField);
  p.Company = FieldText(d, r, d.phoneCompanyField);
  p.Phone = FieldText(d, r, d.phoneNoField);
  // Field number 0 means the book has no fax field, and Fax keeps its initial value.
  if (d.phoneFaxField != 0) p.Fax = FieldText(d, r, d.phoneFaxField);
  p.LinkSlot = LinkSlotOf(r);
  p.SourceDir = Book.DataDir;
  return p;
}

// Keys 1 and 2 are in upper case, so a-z and A-Z sort and compare alike; any other keyNo gives key
// 3.
std::string PhoneKey(const PhoneRecord& p, int keyNo) {
  switch (keyNo) {
    case 1:
      return common::UpperStr(p.Name.view());
    case 2:
      return common::UpperStr(p.Company.view());
    default:
      return Key3(p.LinkSlot, p.SourceDir.view());
  }
}

bool PhoneAdd(const Record& r, bool inLock) {
  if (!Book.PhoneLinkOn) return true;
  const PhoneRecord p = PhoneEntryOf(r);
  return Locked(inLock, [&] { return AddEntry(p); });
}

bool PhoneUpdate(const Record& r, bool inLock) {
  if (!Book.PhoneLinkOn) return true;
  const PhoneRecord p = PhoneEntryOf(r);
  return Locked(inLock, [&] {
    std::int32_t recNo = 0;
    PhoneRecord entry{};
    // An entry that is not found makes the update fail; none is added in its place.
    return FindEntry(LinkSlotOf(r), recNo, entry) && ReplaceEntry(recNo, entry, p);
  });
}

// The slot number is enough to find the entry, so the address record itself may already be
// deleted, as it is when DeleteCurrent calls this.
bool PhoneDelete(std::int32_t linkSlot, bool inLock) {
  if (!Book.PhoneLinkOn) return true;
  return Locked(inLock, [&] {
    std::int32_t recNo = 0;
    PhoneRecord entry{};
    return FindEntry(linkSlot, recNo, entry) && DeleteEntry(recNo, entry);
  });
}

}  // namespace book
