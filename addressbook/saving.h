// Every write to the address file set: a new record (Add, Import), an
// edited record with the check for another station's change made in the
// meantime, and a delete. Each store or delete is bracketed by the write
// lock on all open sets; no record is locked while the user types. A store
// or delete that fails half-way is undone while the lock is still held, and
// the phone book entry, the notes file and the link slot follow the address
// record only once every address-book step succeeded.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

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

// What became of one record of a batch (StoreNewRecords).
enum class NewStore {
  kStored,   // in the book: the release of its write lock succeeded
  kGivenUp,  // a lock refused and not waited for: not stored, its slot given back
  kFailed,   // an error (shown); its own steps were undone, its slot given back
  kUnsure,   // the release of its write lock failed: the book needs a rebuild
};

struct NewRecordOutcome {
  NewStore store;
  std::int32_t slot;  // the link slot it was given, -1 for none
};

// A write-lock cycle of a batch holds at most this many records, and no
// record is begun in it once this much time has passed since the lock was
// taken, so that other stations get their turn.
constexpr std::size_t kBatchRecords = 256;
constexpr auto kBatchTime = std::chrono::milliseconds(20);

// Stores records (none of them empty) in order as new records, each by the
// rules of StoreNewRecord, in as few write-lock cycles as the bounds allow;
// the slots of a cycle's records are claimed in one run first. A record
// whose steps fail is undone alone. The outcome of each record handled, in
// order: after a kFailed or kUnsure nothing more is stored and the records
// left have no outcome. A refused lock given up loses only that record.
// beforeCycle, when given, is called before each write lock is asked for.
std::vector<NewRecordOutcome> StoreNewRecords(std::span<const Record> records,
                                              const std::function<void()>& beforeCycle = {});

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
