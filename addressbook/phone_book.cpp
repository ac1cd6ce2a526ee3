/*
 * Mirrors address records as entries in Book.PhoneSet, found through key 3 by link slot and data
 * directory. PhoneAdd and PhoneUpdate build an entry from the record, look up the old one and
 * rewrite or add it; PhoneDelete looks it up and removes it. The functions that take an entry or a
 * record number directly do not take the write lock themselves. Changes to a record and its three
 * keys go through one ChangeSteps and stop at the first step that fails.
 */
#include "addressbook/phone_book.h"

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "addressbook/change_steps.h"
#include "addressbook/lock_retry.h"
#include "addressbook/state.h"
#include "common/text_utils.h"
#include "isam/database.h"

namespace book {

namespace {

constexpr int kPhoneKeys = 3;
constexpr std::size_t kKey3Length = 50;

std::string Key3(char letter, std::int32_t linkSlot, std::string_view sourceDir) {
  std::string key = std::string(1, letter) + common::IntToStr(linkSlot);
  key += sourceDir;
  if (key.size() > kKey3Length) key.resize(kKey3Length);
  return key;
}

// The steps on an entry's three keys, while ok; each noted for the undo.
void DeleteKeys(const std::string (&keys)[kPhoneKeys], std::int32_t recNo, ChangeSteps& steps,
                bool& ok) {
  for (int keyNo = 1; ok && keyNo <= kPhoneKeys; ++keyNo)
    ok = steps.DeleteKey(keyNo, recNo, keys[keyNo - 1]);
}

void AddKeys(const PhoneRecord& p, std::int32_t recNo, ChangeSteps& steps, bool& ok) {
  for (int keyNo = 1; ok && keyNo <= kPhoneKeys; ++keyNo)
    ok = steps.AddKey(keyNo, recNo, PhoneKey(p, keyNo));
}

enum class Found { kFound, kMissing, kFailed };

// The entry of the address record with linkSlot: its record number and
// content. An entry that is not there (the phone path changed, a run
// ended between the two sets' changes) is kMissing, without a message; a
// failure shows its error number.
Found FindEntry(std::int32_t linkSlot, std::int32_t& recNo, PhoneRecord& entry) {
  isam::FileSet* fs = Book.PhoneSet;
  const std::string key = Key3(Desc().phoneLetter, linkSlot, Book.DataDir);
  if (!RetryCall([&] { isam::DbClearKey(fs, 3); })) return Found::kFailed;
  if (!RetryCall([&] { isam::DbFindKey(fs, 3, recNo, key); })) return Found::kFailed;
  if (!isam::DbOk && isam::DbError == isam::kErrKeyNotFound) return Found::kMissing;
  // The read is skipped after a failed find, so DbError still holds the find's own error for the
  // message below.
  if (isam::DbOk && !RetryCall([&] { isam::DbGetRecord(fs, recNo, &entry); })) {
    return Found::kFailed;
  }
  if (!isam::DbOk) ShowDbError(isam::DbError);
  return isam::DbOk ? Found::kFound : Found::kFailed;
}

bool AddEntry(const PhoneRecord& p) {
  ChangeSteps steps(Book.PhoneSet);
  std::int32_t recNo = 0;
  bool ok = steps.AddRecord(recNo, &p);
  AddKeys(p, recNo, steps, ok);
  return ok;
}

bool DeleteEntry(std::int32_t recNo, const PhoneRecord& entry) {
  ChangeSteps steps(Book.PhoneSet);
  const std::string keys[kPhoneKeys] = {PhoneKey(entry, 1), PhoneKey(entry, 2),
                                        Key3(Desc().phoneLetter, entry.LinkSlot, Book.DataDir)};
  bool ok = true;
  // The record goes only when all three keys are gone, so that no key is left pointing at a
  // deleted record.
  DeleteKeys(keys, recNo, steps, ok);
  return ok && steps.DeleteRecord(recNo);
}

bool ReplaceEntry(std::int32_t recNo, const PhoneRecord& entry, PhoneRecord p) {
  p.LinkSlot = entry.LinkSlot.Get();
  ChangeSteps steps(Book.PhoneSet);
  const auto* old = reinterpret_cast<const std::uint8_t*>(&entry);
  bool ok = steps.PutRecord(recNo, &p, std::vector<std::uint8_t>(old, old + sizeof entry));
  // The deletes must name the keys as they were stored, so these come from entry, while the new
  // ones come from p. All three are replaced even when unchanged, and the deletes come first
  // because the unique key 3 would refuse its own duplicate.
  const std::string oldKeys[kPhoneKeys] = {PhoneKey(entry, 1), PhoneKey(entry, 2),
                                           Key3(Desc().phoneLetter, entry.LinkSlot, Book.DataDir)};
  DeleteKeys(oldKeys, recNo, steps, ok);
  AddKeys(p, recNo, steps, ok);
  return ok;
}

// The lock cycle around work, unless the caller holds the lock.
bool Locked(bool inLock, const std::function<bool()>& work) {
  // A caller that passes inLock releases the lock itself, and held-back messages wait for that
  // release; otherwise they appear in the UnlockForWrite below, once work has ended.
  if (!inLock && !LockForWrite()) return false;
  const bool ok = work();
  if (!inLock) UnlockForWrite();
  return ok;
}

}  // namespace

PhoneRecord PhoneEntryOf(const Record& r) {
  const BookDescription& d = Desc();
  // Starting from zero gives fields left unset, such as Fax in a book without a fax field, the
  // same bytes each time; PhoneRewriteEntry compares whole records with memcmp.
  PhoneRecord p{};
  p.Reserved = 0;
  p.Owner = static_cast<std::uint8_t>(d.phoneLetter);
  p.Name = FieldText(d, r, d.phoneNameField);
  p.Company = FieldText(d, r, d.phoneCompanyField);
  p.Phone = FieldText(d, r, d.phoneNoField);
  if (d.phoneFaxField != 0) p.Fax = FieldText(d, r, d.phoneFaxField);
  p.LinkSlot = LinkSlotOf(r);
  p.SourceDir = Book.DataDir;
  return p;
}

bool IsBookEntry(const void* entry) {
  PhoneRecord p;
  std::memcpy(&p, entry, sizeof p);
  return !p.SourceDir.view().empty();
}

char EntryLetter(const PhoneRecord& p) {
  const std::uint32_t owner = p.Owner;
  return owner == 'C' || owner == 'P' ? static_cast<char>(owner) : '\0';
}

std::string PhoneKey(const PhoneRecord& p, int keyNo, char letter) {
  switch (keyNo) {
    case 1:
      return common::UpperStr(p.Name.view());
    case 2:
      return common::UpperStr(p.Company.view());
    default:
      // The caller's letter wins, then the entry's owner, then the open book's letter, so an entry
      // with an unknown owner still gets a key 3.
      if (letter == '\0') letter = EntryLetter(p);
      if (letter == '\0') letter = Desc().phoneLetter;
      return Key3(letter, p.LinkSlot, p.SourceDir.view());
  }
}

bool PhoneAdd(const Record& r, bool inLock) {
  return PhoneUpdate(r, inLock);
}

// A new record's slot may still have an entry, left by a record whose
// delete could not remove it: that entry is stale and is rewritten, or the
// unique key 3 would refuse the new one. An update whose entry is missing
// adds it.
bool PhoneUpdate(const Record& r, bool inLock) {
  if (!Book.PhoneLinkOn) return true;
  const PhoneRecord p = PhoneEntryOf(r);
  return Locked(inLock, [&] {
    std::int32_t recNo = 0;
    PhoneRecord entry{};
    switch (FindEntry(LinkSlotOf(r), recNo, entry)) {
      case Found::kFound:
        return ReplaceEntry(recNo, entry, p);
      case Found::kMissing:
        return AddEntry(p);
      case Found::kFailed:
        break;
    }
    return false;
  });
}

bool PhoneDelete(std::int32_t linkSlot, bool inLock) {
  if (!Book.PhoneLinkOn) return true;
  return Locked(inLock, [&] {
    std::int32_t recNo = 0;
    PhoneRecord entry{};
    switch (FindEntry(linkSlot, recNo, entry)) {
      case Found::kFound:
        return DeleteEntry(recNo, entry);
      case Found::kMissing:
        return true;  // nothing left to delete
      case Found::kFailed:
        break;
    }
    return false;
  });
}

// Walks key 3 from its start and maps link slot to record number for this book's entries. When the
// user gives up at a lock, ok stays false and the map holds only what was read so far.
std::map<std::int32_t, std::int32_t> BookPhoneEntries(bool& ok) {
  std::map<std::int32_t, std::int32_t> entries;
  isam::FileSet* fs = Book.PhoneSet;
  const char letter = Desc().phoneLetter;
  ok = false;
  if (!RetryCall([&] { isam::DbClearKey(fs, 3); })) return entries;
  for (;;) {
    std::int32_t recNo = 0;
    std::string key;
    if (!RetryCall([&] { isam::DbNextKey(fs, 3, recNo, key); })) return entries;
    if (!isam::DbOk) break;
    if (key.size() < 2 || key[0] != letter) continue;
    std::size_t digits = 1;
    // At most 10 digits are taken, so stoll cannot overflow, and a number such as 2147483648 is
    // skipped below instead of wrapping to a negative slot.
    while (digits < key.size() && digits < 11 && key[digits] >= '0' && key[digits] <= '9') {
      ++digits;
    }
    if (digits == 1) continue;
    const std::int64_t slot = std::stoll(key.substr(1, digits - 1));
    if (slot > INT32_MAX) continue;
    const auto s = static_cast<std::int32_t>(slot);
    // Rebuilding the key checks the rest of it: an entry from another directory differs, and so
    // does a slot with a leading zero, since C07 parses as slot 7 but rebuilds as C7.
    if (key == Key3(letter, s, Book.DataDir)) entries[s] = recNo;
  }
  // Running out of keys also arrives as an error, so these two codes mean that the walk was
  // complete; after any other the map may be partial.
  ok = isam::DbError == isam::kErrNoNextKey || isam::DbError == isam::kErrKeyNotFound;
  if (!ok) ShowDbError(isam::DbError);
  return entries;
}

bool PhoneAddEntry(const PhoneRecord& p) {
  return AddEntry(p);
}

bool PhoneRemoveEntry(std::int32_t recNo) {
  PhoneRecord entry{};
  if (!RetryCall([&] { isam::DbGetRecord(Book.PhoneSet, recNo, &entry); })) return false;
  if (!isam::DbOk) {
    ShowDbError(isam::DbError);
    return false;
  }
  return DeleteEntry(recNo, entry);
}

bool PhoneRewriteEntry(std::int32_t recNo, const PhoneRecord& p, bool& rewritten) {
  rewritten = false;
  PhoneRecord entry{};
  if (!RetryCall([&] { isam::DbGetRecord(Book.PhoneSet, recNo, &entry); })) return false;
  if (!isam::DbOk) {
    ShowDbError(isam::DbError);
    return false;
  }
  PhoneRecord wanted = p;
  // The owner is taken over for the comparison only: an entry that differs just in Owner stays as
  // it is, while a rewrite for another difference stores the owner given in p.
  wanted.Owner = entry.Owner.Get();
  if (std::memcmp(&wanted, &entry, sizeof entry) == 0) return true;
  rewritten = true;
  return ReplaceEntry(recNo, entry, p);
}

}  // namespace book
