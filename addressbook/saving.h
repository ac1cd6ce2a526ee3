// Every write to the address file set: a new record (Add, Import), an
// edited record with the check for another station's change made in the
// meantime, and a delete. Each store or delete is bracketed by the write
// lock on all open sets; no record is locked while the user types. A store
// or delete that fails half-way is undone while the lock is still held, and
// the phone book entry, the notes file and the link slot follow the address
// record only once every address-book step succeeded.
#pragma once

#include <cstdint>
#include <string_view>

#include "addressbook/record.h"

namespace book {

constexpr std::string_view kSaveQuestion = "Do you want to save this record (Y/N) ?";
constexpr std::string_view kModifiedOverwrite =
    "Entry has been modified by another user, Overwrite ?";
constexpr std::string_view kDeletedByOther = "Record deleted by other user. Continuing...";
constexpr std::string_view kDeleteQuestion = "Are you sure you want to delete this record (Y/N) ?";
constexpr std::string_view kModifiedByOther = "Entry has been modified by another user.";
constexpr std::string_view kNowEmpty = "The database is now empty";

// Stores r as a new record with its keys, link slot and phone book entry.
// Nothing is stored for an empty record. True when the record was stored.
bool StoreNewRecord(const Record& r);

enum class StoreResult { kStored, kFailed, kChangedMeanwhile, kDeletedMeanwhile };

// Rewrites record recNo from disk (whose keys are removed) to edited (whose
// keys are added). Under the write lock the record is read again: when it
// is no longer disk, nothing is written and the result says why.
StoreResult StoreChangedRecord(const Record& disk, const Record& edited, std::int32_t recNo);

// The second half of Update: preEdit is the record as read before editing,
// Book.CurrentRecord the edited one. Stores it with the conflict check; on
// N to the overwrite question the other station's version is shown and
// edited again (the check repeats when that is saved).
void SaveUpdate(const Record& preEdit);

// Main menu Delete on the record shown.
void DeleteCurrent();

// After the record deleted has gone (by this station or another): the
// record at or after it in key 1 order, or the first one when none follows,
// read and shown; "The database is now empty" when none is left.
void ShowNeighbour(const Record& deleted);

}  // namespace book
