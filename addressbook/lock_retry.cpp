/*
 * Repeats single engine calls that another station's lock refused, and brackets longer sequences
 * with the write lock. LockForWrite switches on a shared state in which errors and the first
 * refusal are collected instead of shown; UnlockForWrite ends that state and shows them.
 * AskLockRetry judges the engine's last result, so it must directly follow the call it is about.
 */
#include "addressbook/lock_retry.h"

#include <vector>

#include "addressbook/entry_screen.h"
#include "addressbook/state.h"
#include "common/field_editor.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "isam/database.h"

namespace book {

namespace {

constexpr int kLockedClass = 2;

// What came up while the write lock was held, shown after its release.
struct HeldBack {
  bool locked = false;
  std::vector<int> errors;
  int refusal = 0;  // the error of a call refused by a lock, 0 for none
};
HeldBack held;

void ShowNow(int error) {
  common::ShowMessage(" Error  : " + common::IntToStr(error), true);
}

// The lock question; true for Y.
bool AskTryAgain(std::string_view question) {
  const common::KeyCode answer = common::AskFreshYesNo(question, 1, 0);
  ClearMessageLine();
  return answer == 'Y';
}

}  // namespace

void ShowDbError(int error) {
  if (held.locked) {
    held.errors.push_back(error);
    return;
  }
  ShowNow(error);
}

bool AskLockRetry() {
  Book.LockRefused = isam::DbErrorClass() == kLockedClass;
  if (!Book.LockRefused) return false;
  if (held.locked) {
    // Only the first refusal is kept. Returning true makes RetryCall give up, so the caller's
    // sequence can end and reach the release.
    if (held.refusal == 0) held.refusal = isam::DbError;
    return true;
  }
  return !AskTryAgain(kLockPrevents);
}

bool RetryCall(const std::function<void()>& call) {
  for (;;) {
    call();
    if (AskLockRetry()) return false;
    if (!Book.LockRefused) return true;
  }
}

bool RetryChange(const std::function<void()>& call) {
  if (!RetryCall(call)) return false;
  if (!isam::DbOk) ShowDbError(isam::DbError);
  return isam::DbOk;
}

bool LockForWrite() {
  for (;;) {
    isam::DbLockAll();
    if (isam::DbOk) {
      held.locked = true;
      return true;
    }
    if (isam::DbErrorClass() != kLockedClass) {
      ShowDbError(isam::DbError);
      return false;
    }
    if (!AskTryAgain(kFileInUse)) return false;
  }
}

bool WriteLockHeld() {
  return held.locked;
}

bool UnlockForWrite(bool* retry) {
  isam::DbUnlockAll();
  const bool released = isam::DbOk;
  const int releaseError = isam::DbError;
  // The reset is needed because a move leaves the locked flag set; after it ShowDbError shows at
  // once again.
  HeldBack shown = std::move(held);
  held = HeldBack{};
  for (int error : shown.errors) ShowNow(error);
  if (!released) ShowNow(releaseError);
  if (retry) *retry = false;
  if (shown.refusal != 0) {
    if (retry)
      *retry = AskTryAgain(kLockPrevents);
    else
      ShowNow(shown.refusal);
  }
  // The release's result is put back last, so the caller finds it in DbOk and DbError whatever
  // happened during the messages.
  isam::DbOk = released;
  isam::DbError = static_cast<std::int16_t>(releaseError);
  return released;
}

}  // namespace book
