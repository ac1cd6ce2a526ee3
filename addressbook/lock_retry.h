// How the user takes part in the engine's locking: the retry question after
// a single engine call refused by another station's lock, the in-use
// question when the write lock on the whole book cannot be had, and the
// error number shown after an engine failure.
//
// No message is shown and no question asked while this station holds the
// write lock taken by LockForWrite: every other station would meet "The
// file is currently in use" for as long as the message stands. What comes
// up meanwhile is held back and shown by UnlockForWrite once the lock is
// released.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace book {

constexpr std::string_view kLockPrevents = "A lock prevents access. Try again (Y/N) ?";
constexpr std::string_view kFileInUse = "The file is currently in use. Try again (Y/N) ?";

// " Error  : " and the number on the message line for 3 seconds, then the
// line is cleared; while the write lock is held, after its release.
void ShowDbError(int error);

// Sets LockRefused from the last engine call (error class 2). When set, asks
// kLockPrevents and clears the message line: true (abandon) for any answer
// but Y. Without a refused lock: false (go on). Under the write lock the
// question is not asked: the call is abandoned (true), LockRefused stays
// set, and the question waits for the release (UnlockForWrite).
bool AskLockRetry();

// Makes call until it is not refused by a lock; false when the user
// abandoned (the operation ends at once), otherwise true and DbOk tells the
// result.
bool RetryCall(const std::function<void()>& call);

// The same for the adds and deletes of records and keys: also shows a
// failure's error number. True exactly when the call succeeded.
bool RetryChange(const std::function<void()>& call);

// Takes the write lock on every open set (DbLockAll). A set held by another
// station asks kFileInUse: Y tries again, anything else gives up. Any other
// failure shows its error number and gives up. True when the lock is held.
// The in-use question takes only keys pressed after it appeared.
bool LockForWrite();

// True between LockForWrite and UnlockForWrite.
bool WriteLockHeld();

// Releases the write lock taken by LockForWrite (DbUnlockAll), then shows
// the error numbers held back meanwhile, in order, and the release's own
// failure last. When a call was refused by a lock under it (LockRefused),
// the lock question follows: with retry given, its answer Y sets *retry
// (the caller runs its whole locked sequence again); without, the refusal
// is shown as its error number. True when the release succeeded.
bool UnlockForWrite(bool* retry = nullptr);

}  // namespace book
