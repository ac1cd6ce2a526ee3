#include "addressbook/import_store.h"

#include "addressbook/description.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "isam/database.h"

namespace book {

namespace {

constexpr int kFatalClass = 4;
constexpr int kKeyNo = 2;  // the name key: it tells records apart best

// Whether the book holds r as stored now: a live record with its fields
// under its name key and its link slot, which no other record was given.
bool InBook(const Record& r, std::int32_t slot) {
  if (slot < 0) return false;
  isam::FileSet* fs = Book.AddressSet;
  const std::string key = RecordKey(Desc(), r, kKeyNo);
  std::int32_t recNo = 0;
  isam::DbFindKey(fs, kKeyNo, recNo, key);
  for (int guard = 0; isam::DbOk && guard < 100000; ++guard) {
    Record on = ClearedRecord();
    isam::DbGetRecordRaw(fs, recNo, on.data());
    if (isam::DbOk && ReservedOf(on) == 0 && LinkSlotOf(on) == slot && SameFields(Desc(), on, r)) {
      return true;
    }
    std::string next;
    isam::DbNextKey(fs, kKeyNo, recNo, next);
    if (!isam::DbOk || next != key) break;
  }
  return false;
}

// After a failed store: true when the book refuses every further change
// (a change stopped half way in it; it needs a rebuild). Else the lock
// cycle has written what a failed release left.
bool BookRefused() {
  isam::DbLockAll();
  const bool refused = !isam::DbOk && isam::DbErrorClass() == kFatalClass;
  if (isam::DbOk) isam::DbUnlockAll();
  return refused;
}

}  // namespace

std::vector<LineStore> StoreImportedRecords(std::span<const Record> records,
                                            const std::function<void()>& beforeCycle) {
  const std::vector<NewRecordOutcome> stored = StoreNewRecords(records, beforeCycle);
  std::vector<LineStore> lines;
  lines.reserve(stored.size());
  for (const NewRecordOutcome& s : stored) {
    lines.push_back(s.store == NewStore::kStored ? LineStore::kStored : LineStore::kNotStored);
  }
  if (stored.empty() ||
      (stored.back().store != NewStore::kFailed && stored.back().store != NewStore::kUnsure)) {
    return lines;
  }
  // The batch ended in an error: the records it leaves in doubt are looked
  // up, unless the book needs a rebuild first.
  const bool refused = BookRefused();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].store != NewStore::kUnsure && i + 1 < stored.size()) continue;
    const bool held = !refused && InBook(records[i], stored[i].slot);
    lines[i] = refused ? LineStore::kUnknown : held ? LineStore::kStored : LineStore::kNotStored;
  }
  LineStore& last = lines.back();
  last = last == LineStore::kUnknown  ? LineStore::kEndUnknown
         : last == LineStore::kStored ? LineStore::kEndStored
                                      : LineStore::kEndNotStored;
  return lines;
}

}  // namespace book
