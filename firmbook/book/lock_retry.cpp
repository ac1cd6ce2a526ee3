/*
 * Turns a lock held by another station into a question to the user. AskLockRetry judges the last
 * engine call and leaves its finding in Book.LockRefused. RetryCall loops on that flag and
 * RetryChange builds on it, while LockForWrite loops by itself.
 */
#include "firmbook/book/lock_retry.h"

#include "common/field_editor.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "firmbook/book/entry_screen.h"
#include "firmbook/book/state.h"
#include "isam/database.h"

namespace book {

namespace {

constexpr int kLockedClass = 2;

}  // namespace

void ShowDbError(int error) {
  common::ShowMessage(" Error  : " + common::IntToStr(error), true);
}

bool AskLockRetry() {
  Book.LockRefused = isam::DbErrorClass() == kLockedClass;
  if (!Book.LockRefused) return false;
  const common::KeyCode answer = common::AskYesNo(kLockPrevents, 1, 0);
  ClearMessageLine();
  return answer != 'Y';
}

bool RetryCall(const std::function<void()>& call) {
  for (;;) {
    call();
    if (AskLockRetry()) return false;
    // AskLockRetry returns false both for a Y answer and for a call no lock refused; the flag
    // tells them apart.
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
    if (isam::DbOk) return true;
    if (isam::DbErrorClass() != kLockedClass) {
      ShowDbError(isam::DbError);
      return false;
    }
    const common::KeyCode answer = common::AskYesNo(kFileInUse, 1, 0);
    ClearMessageLine();
    if (answer != 'Y') return false;
  }
}

}  // namespace book
