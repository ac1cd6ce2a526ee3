// The rebuild of an address book as a whole, and the check of its three
// files against each other: the address set, the link-slot file and this
// book's entries of the phone book PHONE30. The records are what the book
// holds; the slot file and the phone entries are put in step with them.
//
// After a run that ended half way through a store, an update or a delete
// (a kill, a full disk) the three may disagree: a slot claimed that no
// record holds, a record whose phone entry is gone, a phone entry whose
// record is gone, PHONE30 refused as not closed properly (10010). A damaged
// slot file may also be short, empty or missing, or show a slot free that a
// record holds, so that a new record could take over an old one's slot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/record.h"

namespace book {

constexpr std::string_view kBookInUse =
    "The address book is in use by another station - close it there first";
constexpr std::string_view kPhoneInUse =
    "The phone book is in use by another station - close the others first";

constexpr std::string_view kNoBookYet = "No address book here yet - nothing to rebuild";

// What a rebuild found and put right.
struct RepairReport {
  bool noBook = false;  // no address set yet: nothing rebuilt
  bool phoneRebuilt = false;
  bool phoneChecked = false;
  std::int32_t slotsAdded = 0;      // a short slot file extended
  std::int32_t slotsMarked = 0;     // held by a record, shown free
  std::int32_t slotsFreed = 0;      // claimed, held by no record
  std::int32_t reslotted = 0;       // a slot held twice (or none): a fresh one
  std::int32_t entriesAdded = 0;    // a record without its phone entry
  std::int32_t entriesRemoved = 0;  // an entry whose record is gone
  std::int32_t entriesRewritten = 0;
  std::vector<std::string> details;  // one line per re-slotted record

  bool Repaired() const;
  // One line for the message line (at most 77 characters).
  std::string Summary() const;
};

// Reports, for the screen, each record's key as the rebuild builds it.
using KeyReport = std::function<void(const Record& r, int keyNo)>;

// The rebuild as "/BX" runs it, on the book of the book state (DataDir,
// NamesBase, PhoneDir, PhoneBase) with no set open and the engine's pool
// given: the address set rebuilt by the engine, then, as
// its sole user, the slot file checked against the records (extended,
// slots held marked, orphans freed, a slot held twice given afresh to the
// later record), then PHONE30 rebuilt when it is refused as not closed
// properly (or always with rebuildPhone) and this book's entries put in
// step with the records. Errors are shown on the message line in words;
// false when the address set could not be rebuilt or opened.
bool RebuildBook(bool rebuildPhone, const KeyReport& onKey, RepairReport& report);

// The check of the three files, changing nothing: one line per fault in
// words, none when they agree. Needs the engine started and its pool
// given, and no set of the book open.
std::vector<std::string> CheckBook();

}  // namespace book
