#include "addressbook/import_store.h"

#include <algorithm>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "isam/database.h"

namespace book {

namespace {

constexpr int kLockedClass = 2;
constexpr int kFatalClass = 4;
constexpr int kKeyNo = 2;  // the name key: it tells records apart best

// The live records of the book with the fields of r, by number, as the
// engine holds them now (an unfinished change included).
std::vector<std::int32_t> RecordsLike(const Record& r) {
  isam::FileSet* fs = Book.AddressSet;
  const std::string key = RecordKey(Desc(), r, kKeyNo);
  std::vector<std::int32_t> found;
  std::int32_t recNo = 0;
  isam::DbFindKey(fs, kKeyNo, recNo, key);
  for (int guard = 0; isam::DbOk && guard < 100000; ++guard) {
    Record on = ClearedRecord();
    isam::DbGetRecordRaw(fs, recNo, on.data());
    if (isam::DbOk && ReservedOf(on) == 0 && SameFields(Desc(), on, r)) found.push_back(recNo);
    std::string next;
    isam::DbNextKey(fs, kKeyNo, recNo, next);
    if (!isam::DbOk || next != key) break;
  }
  std::sort(found.begin(), found.end());
  return found;
}

// After a failed store: true when the book refuses every further change
// (a change stopped half way in it; it needs a rebuild).
bool BookRefused() {
  isam::DbLockAll();
  const bool refused = !isam::DbOk && isam::DbErrorClass() == kFatalClass;
  if (isam::DbOk) isam::DbUnlockAll();
  return refused;
}

}  // namespace

LineStore StoreImportedRecord(const Record& r) {
  const std::vector<std::int32_t> before = RecordsLike(r);
  Book.LockRefused = false;
  if (StoreNewRecord(r)) return LineStore::kStored;
  // A lock given up at a single call, or at the write lock.
  if (Book.LockRefused || isam::DbErrorClass() == kLockedClass) return LineStore::kNotStored;
  if (BookRefused()) return LineStore::kEndUnknown;
  const std::vector<std::int32_t> after = RecordsLike(r);
  const bool held = std::any_of(after.begin(), after.end(), [&](std::int32_t n) {
    return !std::binary_search(before.begin(), before.end(), n);
  });
  return held ? LineStore::kEndStored : LineStore::kEndNotStored;
}

}  // namespace book
