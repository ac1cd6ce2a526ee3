/*
 * Brings an address book's slot file and phone entries back in line with its records, or only
 * reports where they differ. RebuildBook first rebuilds and opens the address set, then reads the
 * live records into one list of record numbers and slots. RepairSlots corrects the slot file and
 * updates that list, and the phone steps run after it because they match entries to records by
 * slot. CheckBook makes the same comparisons and returns lines of text. The sets are held in the
 * shared Book state, and engine calls leave their outcome in DbOk and DbError, which must be read
 * before the next call.
 */
#include "addressbook/book_repair.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "addressbook/link_slots.h"
#include "addressbook/lock_retry.h"
#include "addressbook/phone_book.h"
#include "addressbook/record_slots.h"
#include "addressbook/state.h"
#include "common/message_line.h"
#include "common/text_utils.h"
#include "isam/database.h"
#include "platform/dos_file.h"

namespace book {

namespace {

// The message line shows a text after one blank.
constexpr std::size_t kSummaryWidth = 77;

// Key numbers count from 1 and the table from 0, so keys[0] describes key 1. The lengths come from
// the book's description, as the two address books may differ in them.
isam::KeyTable AddressKeyTable() {
  isam::KeyTable keys{};
  keys[0] = {static_cast<std::uint8_t>(Desc().key1Length), 1};
  keys[1] = {static_cast<std::uint8_t>(Desc().key2Length), 1};
  return keys;
}

isam::KeyTable PhoneKeyTable() {
  isam::KeyTable keys{};
  keys[0] = {25, 1};
  keys[1] = {40, 1};
  keys[2] = {50, 0};
  return keys;
}

bool PhoneLinked() {
  return !Book.PhoneDir.empty();
}

// A negative slot or one past the counts is answered with false, so callers may ask about slots
// the records never mention.
bool IsHeld(const std::vector<std::uint8_t>& held, std::int32_t slot) {
  return slot >= 0 && static_cast<std::size_t>(slot) < held.size() && held[slot] != 0;
}

// The slot file made to agree with the records, as their sole user: slots
// held marked claimed (appended where the file is short), slots nobody
// holds freed, and a record whose slot another record holds already (or
// that has none) given a free slot of its own. The notes file name stays
// with the first record.
void RepairSlots(std::vector<RecordSlot>& records, RepairReport& report) {
  std::vector<std::uint8_t> held = HeldCounts(records);
  std::vector<RecordSlot*> again;
  std::vector<bool> seen(held.size(), false);
  for (RecordSlot& r : records) {
    // Record order decides who keeps a shared slot. If records 3 and 7 both hold slot 5, record 3
    // keeps it and record 7 goes on the list for a new one, as does a record whose slot is
    // negative.
    if (r.slot >= 0 && !seen[r.slot]) {
      seen[r.slot] = true;
      continue;
    }
    again.push_back(&r);
  }
  WithLinkFile(true, [&](int h) {
    std::vector<std::string> slots;
    // Without a full reading of the slots nothing can be compared, so the file is left as it is.
    if (!ReadAllSlots(h, slots)) return;
    const auto count = static_cast<std::int32_t>(slots.size());
    for (std::int32_t s = 0; s < count; ++s) {
      const bool free = slots[s] == kFreeMark;
      // The copy in slots keeps its free mark here. The search for a free slot further down
      // therefore has to ask IsHeld too, or it would give this slot away a second time.
      if (free && IsHeld(held, s)) {
        if (WriteSlot(h, s, kClaimedMark)) ++report.slotsMarked;
      } else if (!free && !IsHeld(held, s)) {
        if (WriteSlot(h, s, kFreeMark)) ++report.slotsFreed;
        slots[s] = kFreeMark;
      }
    }
    // Slots are appended one after another so that the file grows without a gap. With 3 slots in
    // the file and slot 5 the only one held beyond them, slots 3 and 4 are written free and slot 5
    // claimed. A failed write ends the repair, since later slots would then be out of place.
    for (auto s = count; s < static_cast<std::int32_t>(held.size()); ++s) {
      if (!WriteSlot(h, s, IsHeld(held, s) ? kClaimedMark : kFreeMark)) return;
      slots.push_back(IsHeld(held, s) ? kClaimedMark : kFreeMark);
      ++report.slotsAdded;
    }
    std::int32_t from = 0;
    for (RecordSlot* r : again) {
      // The search goes on from where the last one stopped, because slots given out carry the
      // claimed mark by then. When no free slot is left, from equals the number of slots and the
      // write below appends a new one.
      while (from < static_cast<std::int32_t>(slots.size()) &&
             (slots[from] != kFreeMark || IsHeld(held, from))) {
        ++from;
      }
      const std::int32_t fresh = from;
      // The slot is claimed before the record is changed, so the record does not point to a slot
      // still marked free. If the record cannot be read or written, the slot is marked free again.
      if (!WriteSlot(h, fresh, kClaimedMark)) return;
      if (fresh == static_cast<std::int32_t>(slots.size())) slots.push_back(kClaimedMark);
      slots[fresh] = kClaimedMark;
      Record rec = ClearedRecord();
      isam::DbGetRecord(Book.AddressSet, r->recNo, rec.data());
      if (isam::DbOk) {
        SetLinkSlot(rec, fresh);
        isam::DbPutRecord(Book.AddressSet, r->recNo, rec.data());
      }
      if (!isam::DbOk) {
        ShowDbError(isam::DbError);
        WriteSlot(h, fresh, kFreeMark);
        return;
      }
      // The line names the old slot, so it must be built before r->slot is overwritten.
      report.details.push_back("Record " + std::to_string(r->recNo) + ": slot " +
                               std::to_string(r->slot) +
                               (r->slot < 0 ? " is none" : " held by an earlier record") +
                               ", given slot " + std::to_string(fresh));
      // r points into the caller's list, so the phone steps that follow see the new slot.
      r->slot = fresh;
      ++report.reslotted;
    }
  });
}

// The letter of key 3 for an entry of a rebuilt PHONE30: the one it holds;
// for an entry that holds none, this book's when the entry names this
// book's directory and a slot one of its records holds, else C, the only
// letter there was before.
char RebuildLetter(const PhoneRecord& p, const std::vector<std::uint8_t>& held) {
  // EntryLetter gives a zero character for an entry that holds no letter, and only then is the
  // letter worked out from directory and slot.
  if (const char letter = EntryLetter(p)) return letter;
  if (p.SourceDir.view() == Book.DataDir && IsHeld(held, p.LinkSlot)) return Desc().phoneLetter;
  return 'C';
}

// PHONE30 opened into PhoneSet, rebuilt first when it is refused as not
// closed properly (or when asked), created when it is missing.
bool OpenPhoneBook(bool rebuild, const std::vector<std::uint8_t>& held, RepairReport& report) {
  isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength);
  if (!isam::DbOk && isam::DbError == isam::kErrFileNotFound) {
    isam::DbCreateFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength, 3, PhoneKeyTable());
  }
  // A set just created takes this way out too, unless a rebuild was asked for.
  if (isam::DbOk && !rebuild) return true;
  // The rebuild works on the files by name, so a set that did open is closed first.
  if (isam::DbOk) isam::DbCloseFileSet(Book.PhoneSet);
  // Only the error for a set that is not usable leads on to the rebuild. Any other one is shown
  // and ends the phone step.
  if (!isam::DbOk && isam::DbError != isam::kErrSetNotUsable) {
    if (isam::DbError == isam::kErrControlBusy) {
      common::ShowMessage(kPhoneInUse, true);
    } else {
      ShowDbError(isam::DbError);
    }
    return false;
  }
  isam::RebuildFileSet(
      Book.PhoneBase, kPhoneRecordLength, 3, PhoneKeyTable(),
      [&held](const void* record, int keyNo) {
        PhoneRecord p;
        std::memcpy(&p, record, sizeof p);
        // The letter belongs to key 3 alone; the other keys are built with a zero character in its
        // place.
        return PhoneKey(p, keyNo, keyNo == 3 ? RebuildLetter(p, held) : '\0');
      },
      IsBookEntry);
  // DbOk still holds the outcome of the rebuild here, so a failed rebuild is not followed by an
  // open and its error is the one shown below.
  if (isam::DbOk) isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength);
  if (!isam::DbOk) {
    if (isam::DbError == isam::kErrControlBusy) {
      common::ShowMessage(kPhoneInUse, true);
    } else {
      ShowDbError(isam::DbError);
    }
    return false;
  }
  report.phoneRebuilt = true;
  return true;
}

// This book's entries put in step with its records, under the write lock.
void ReconcilePhone(const std::vector<RecordSlot>& records, RepairReport& report) {
  // Without the lock nothing is touched, and phoneChecked stays false to tell that the entries
  // were not compared.
  if (!LockForWrite()) return;
  bool ok = false;
  // The map leads from a slot to the record number of the phone entry that names it. The slot is
  // the link between the two books.
  std::map<std::int32_t, std::int32_t> entries = BookPhoneEntries(ok);
  for (const RecordSlot& rs : records) {
    if (!ok) break;
    Record r = ClearedRecord();
    isam::DbGetRecord(Book.AddressSet, rs.recNo, r.data());
    if (!isam::DbOk) {
      ShowDbError(isam::DbError);
      ok = false;
      break;
    }
    const PhoneRecord p = PhoneEntryOf(r);
    auto it = entries.find(rs.slot);
    if (it == entries.end()) {
      ok = PhoneAddEntry(p);
      if (ok) ++report.entriesAdded;
      continue;
    }
    bool rewritten = false;
    ok = PhoneRewriteEntry(it->second, p, rewritten);
    if (rewritten && ok) ++report.entriesRewritten;
    // Each matched entry leaves the map, so what remains after the loop are entries whose slot no
    // record holds.
    entries.erase(it);
  }
  for (const auto& [slot, recNo] : entries) {
    // If the loop above stopped early, the map still holds entries that were never compared.
    // Removing them would delete good entries, so nothing is removed unless all went well.
    if (!ok) break;
    ok = PhoneRemoveEntry(recNo);
    if (ok) ++report.entriesRemoved;
  }
  report.phoneChecked = ok;
  isam::DbUnlockAll();
  if (!isam::DbOk) ShowDbError(isam::DbError);
}

// The pointers are cleared after closing, so this may be called whether both sets, one or none is
// open.
void CloseSets() {
  if (Book.PhoneSet != nullptr) isam::DbCloseFileSet(Book.PhoneSet);
  if (Book.AddressSet != nullptr) isam::DbCloseFileSet(Book.AddressSet);
  Book.PhoneSet = nullptr;
  Book.AddressSet = nullptr;
}

std::string Count(std::int32_t n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what);
}

}  // namespace

// Only changes count: noBook and phoneChecked do not make a book a repaired one.
bool RepairReport::Repaired() const {
  return phoneRebuilt || slotsAdded || slotsMarked || slotsFreed || reslotted || entriesAdded ||
         entriesRemoved || entriesRewritten;
}

// The three slot counters are shown as one sum. With one slot added, two marked and three entries
// added the text is "Repaired: 3 slots; entries: 3 added"; without the slots it is "Repaired:
// entries: 3 added".
std::string RepairReport::Summary() const {
  if (noBook) return std::string(kNoBookYet);
  std::vector<std::string> parts, entries;
  if (phoneRebuilt) parts.push_back("PHONE30 rebuilt");
  const std::int32_t slots = slotsAdded + slotsMarked + slotsFreed;
  if (slots != 0) parts.push_back(Count(slots, "slots"));
  if (reslotted != 0) parts.push_back(Count(reslotted, "re-slotted"));
  if (entriesAdded != 0) entries.push_back(Count(entriesAdded, "added"));
  if (entriesRemoved != 0) entries.push_back(Count(entriesRemoved, "removed"));
  if (entriesRewritten != 0) entries.push_back(Count(entriesRewritten, "rewritten"));
  if (parts.empty() && entries.empty())
    return "Rebuilt: slots and phone entries agree with records";
  std::string text = "Repaired:";
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : " ") + parts[i];
  if (!entries.empty()) text += parts.empty() ? " entries:" : "; entries:";
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? ", " : " ") + entries[i];
  if (text.size() > kSummaryWidth) text.resize(kSummaryWidth);
  return text;
}

bool RebuildBook(bool rebuildPhone, const KeyReport& onKey, RepairReport& report) {
  const BookDescription& d = Desc();
  // A book never stored into has nothing to rebuild: it opens as new.
  platform::DosFindData found{};
  // A missing .DAT file alone does not mean that there is no book: a rebuild that was broken off
  // is taken up again. A book that is not there yet is reported through noBook and counts as
  // success.
  if (platform::DosFindFirst(Book.NamesBase + ".DAT", 0, found) != platform::kDosOk &&
      !isam::RebuildUnfinished(Book.NamesBase)) {
    report.noBook = true;
    return true;
  }
  isam::RebuildFileSet(
      Book.NamesBase, d.recordLength, 2, AddressKeyTable(),
      [&](const void* record, int keyNo) -> std::string {
        Record r = ClearedRecord();
        std::memcpy(r.data(), record, static_cast<std::size_t>(d.recordLength));
        // The callback may be empty. It is called before the key number is checked, so it also
        // hears of numbers other than 1 and 2, for which an empty key is returned.
        if (onKey) onKey(r, keyNo);
        if (keyNo < 1 || keyNo > 2) return std::string();
        return RecordKey(d, r, keyNo);
      },
      // The book stores no empty record: one found here is
      // a record a power cut tore.
      [&d](const void* record) {
        Record r = ClearedRecord();
        std::memcpy(r.data(), record, static_cast<std::size_t>(d.recordLength));
        return !IsEmptyRecord(d, r);
      });
  if (isam::DbOk) isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase, d.recordLength);
  if (!isam::DbOk) {
    if (isam::DbError == isam::kErrControlBusy) {
      common::ShowMessage(kBookInUse, true);
    } else {
      ShowDbError(isam::DbError);
    }
    return false;
  }
  bool read = false;
  std::vector<RecordSlot> records = LiveRecordSlots(Book.AddressSet, read);
  if (!read) {
    ShowDbError(isam::DbError);
    CloseSets();
    return false;
  }
  // When the lock is not given, the slots stay as they are and the phone step still runs with the
  // list as read.
  if (LockForWrite()) {
    RepairSlots(records, report);
    isam::DbUnlockAll();
    if (!isam::DbOk) ShowDbError(isam::DbError);
  }
  // HeldCounts is called again here because RepairSlots may have changed slots in the list. A
  // failure in the phone step does not change the result; the report shows it, as phoneChecked
  // stays false.
  if (PhoneLinked() && OpenPhoneBook(rebuildPhone, HeldCounts(records), report)) {
    ReconcilePhone(records, report);
  }
  CloseSets();
  return true;
}

// Faults are collected and the check goes on, except when the address set does not open: nothing
// can be compared without the records.
std::vector<std::string> CheckBook() {
  std::vector<std::string> faults;
  const BookDescription& d = Desc();
  isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase, d.recordLength);
  if (!isam::DbOk) {
    faults.push_back(Book.NamesBase + " does not open (" + std::to_string(isam::DbError) + ")");
    return faults;
  }
  bool read = false;
  const std::vector<RecordSlot> records = LiveRecordSlots(Book.AddressSet, read);
  if (!read) faults.push_back("a record of " + Book.NamesBase + " cannot be read");
  const std::vector<std::uint8_t> held = HeldCounts(records);

  std::vector<std::string> slots;
  const bool slotsRead = WithLinkFile(true, [&](int h) { ReadAllSlots(h, slots); });
  if (!slotsRead) faults.push_back(LinkFileName() + " cannot be read");
  for (const RecordSlot& r : records) {
    const std::string which = "record " + std::to_string(r.recNo);
    // The order of these tests matters. A negative slot must be caught before held is indexed, and
    // a slot past the file before slots is. Each record gets at most one line here, so two records
    // sharing a slot give two lines.
    if (r.slot < 0) {
      faults.push_back(which + " has no link slot");
    } else if (held[r.slot] > 1) {
      faults.push_back(which + ": slot " + std::to_string(r.slot) + " is held by " +
                       std::to_string(held[r.slot]) + " records");
    } else if (static_cast<std::size_t>(r.slot) >= slots.size()) {
      faults.push_back(which + ": slot " + std::to_string(r.slot) + " is past the slot file");
    } else if (slots[r.slot] == kFreeMark) {
      faults.push_back(which + ": slot " + std::to_string(r.slot) + " is marked free");
    }
  }
  for (std::size_t s = 0; s < slots.size(); ++s) {
    if (slots[s] != kFreeMark && !IsHeld(held, static_cast<std::int32_t>(s))) {
      faults.push_back("slot " + std::to_string(s) + " is claimed by no record");
    }
  }

  if (PhoneLinked()) {
    isam::DbOpenFileSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength);
    if (!isam::DbOk) {
      faults.push_back(Book.PhoneBase + " does not open (" + std::to_string(isam::DbError) + ")");
    } else {
      bool ok = false;
      std::map<std::int32_t, std::int32_t> entries = BookPhoneEntries(ok);
      if (!ok) faults.push_back("key 3 of " + Book.PhoneBase + " cannot be walked");
      for (const RecordSlot& rs : records) {
        Record r = ClearedRecord();
        isam::DbGetRecord(Book.AddressSet, rs.recNo, r.data());
        auto it = entries.find(rs.slot);
        const std::string which = "record " + std::to_string(rs.recNo);
        if (it == entries.end()) {
          faults.push_back(which + " has no phone entry");
          continue;
        }
        PhoneRecord entry{};
        isam::DbGetRecord(Book.PhoneSet, it->second, &entry);
        const PhoneRecord p = PhoneEntryOf(r);
        if (!isam::DbOk || std::memcmp(&entry, &p, sizeof p) != 0) {
          faults.push_back(which + ": its phone entry differs");
        }
        // Several entries may have the same key text, so finding the text is not enough. The walk
        // goes through the equal keys until one leads to this entry's record number, or the text
        // changes.
        for (int keyNo = 1; keyNo <= 2; ++keyNo) {
          std::int32_t recNo = 0;
          // The search and the step to the next key leave the key they found in this variable, so
          // the wanted key is built afresh for each comparison.
          std::string key = PhoneKey(entry, keyNo);
          isam::DbSearchKey(Book.PhoneSet, keyNo, recNo, key);
          bool found = false;
          while (isam::DbOk && key == PhoneKey(entry, keyNo) && !found) {
            found = recNo == it->second;
            if (!found) isam::DbNextKey(Book.PhoneSet, keyNo, recNo, key);
          }
          if (!found)
            faults.push_back(which + ": key " + std::to_string(keyNo) +
                             " of its phone entry is missing");
        }
        // Entries matched to a record are taken out; the ones left over are reported after the
        // loop.
        entries.erase(it);
      }
      for (const auto& [slot, recNo] : entries) {
        faults.push_back("phone entry " + std::to_string(recNo) + " (slot " + std::to_string(slot) +
                         ") has no record");
      }
    }
  }
  CloseSets();
  return faults;
}

}  // namespace book
