/*
 * Runs the engine calls of one change and keeps, for each that succeeded, a function that reverses
 * it. A failed step calls Undo itself and returns false, so the caller only has to stop. The list
 * is emptied by Undo alone, so an object serves one change: steps of a finished one would be taken
 * back with the next.
 */
#include "addressbook/change_steps.h"

#include "addressbook/lock_retry.h"
#include "addressbook/state.h"
#include "isam/database.h"

namespace book {

bool ChangeSteps::Do(const std::function<void()>& change, std::function<void()> undo) {
  if (!RetryChange(change)) {
    Undo();
    return false;
  }
  undo_.push_back(std::move(undo));
  return true;
}

bool ChangeSteps::AddRecord(std::int32_t& recNo, const void* record) {
  isam::FileSet* fs = fs_;
  if (!RetryChange([&] { isam::DbAddRecord(fs, recNo, record); })) {
    Undo();
    return false;
  }
  // The record number is known only after the add, so the undo is made here and keeps its own
  // copy.
  const std::int32_t added = recNo;
  undo_.push_back([fs, added] { isam::DbDeleteRecord(fs, added); });
  return true;
}

bool ChangeSteps::PutRecord(std::int32_t recNo, const void* record,
                            std::vector<std::uint8_t> before) {
  isam::FileSet* fs = fs_;
  return Do(
      [&] { isam::DbPutRecord(fs, recNo, record); },
      [fs, recNo, before = std::move(before)] { isam::DbPutRecord(fs, recNo, before.data()); });
}

bool ChangeSteps::DeleteRecord(std::int32_t recNo) {
  isam::FileSet* fs = fs_;
  return Do([&] { isam::DbDeleteRecord(fs, recNo); }, [] {});
}

bool ChangeSteps::AddKey(int keyNo, std::int32_t recNo, const std::string& key) {
  isam::FileSet* fs = fs_;
  return Do([&] { isam::DbAddKey(fs, keyNo, recNo, key); },
            [fs, keyNo, recNo, key] { isam::DbDeleteKey(fs, keyNo, recNo, key); });
}

bool ChangeSteps::DeleteKey(int keyNo, std::int32_t recNo, const std::string& key) {
  isam::FileSet* fs = fs_;
  // A missing key passes as success, but only a key really deleted gets an undo; otherwise Undo
  // would add one that was not there.
  const bool gone = RetryCall([&] { isam::DbDeleteKey(fs, keyNo, recNo, key); }) &&
                    (isam::DbOk || isam::DbError == isam::kErrDeleteKeyNotFound);
  if (!gone) {
    if (!Book.LockRefused && !isam::DbOk) ShowDbError(isam::DbError);
    Undo();
    return false;
  }
  if (isam::DbOk)
    undo_.push_back([fs, keyNo, recNo, key] { isam::DbAddKey(fs, keyNo, recNo, key); });
  return true;
}

void ChangeSteps::Undo() {
  bool shown = false;
  while (!undo_.empty()) {
    undo_.back()();
    undo_.pop_back();
    // A failure does not stop the loop, so the older steps are still taken back.
    if (!isam::DbOk && !shown) {
      ShowDbError(isam::DbError);
      shown = true;
    }
  }
}

}  // namespace book
