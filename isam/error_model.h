// How the engine reports: every public operation resets DbOk and DbError at
// its start; a failing step sets DbOk false and DbError to its number, and
// later steps look at DbOk and stop. A step may end with DbOk false and
// DbError 0 to say "not there" (a logical miss); the public operations turn
// that into their own number before returning.
#pragma once

#include <cstdint>

namespace isam {

// Result of the last engine operation.
extern bool DbOk;
extern std::int16_t DbError;

// Set only by a critical-error condition met inside a file operation and
// examined right after it: drive not ready, and a temporary lock or sharing
// conflict on a network.
extern bool CritNotReady;
extern bool CritTemporary;

// DbOk := true, DbError := 0, both critical-error flags cleared. Every
// page fetch starts with it, so it is inline.
inline void ResetResult() {
  DbOk = true;
  DbError = 0;
  CritNotReady = false;
  CritTemporary = false;
}
// Records a failure unless an earlier step already recorded one; a logical
// miss (DbError 0) is replaced by the number.
void Fail(int number);
// Records a failure, replacing whatever was recorded before.
void SetError(int number);
// Ends a step with "not there": DbOk false, DbError 0, unless a failure is
// already recorded.
void Miss();

// The class of the current DbError: 0 none, 1 soft (not found, end of
// index, duplicate, file missing), 2 busy or locked (try again), 3 failed
// with files restored, 4 fatal, 99 unknown.
int DbErrorClass();

// The engine's error numbers.
enum DbErrorNumber : std::int16_t {
  kErrPathNotFound = 9900,       // create: path; rename: other drive
  kErrTooManyFiles = 9901,       // create or open
  kErrFileNotFound = 9903,       // open, erase, rename; data file missing
  kErrInvalidHandle = 9904,      // file not open
  kErrInvalidAccess = 9908,      // open: access mode
  kErrTooFewBuffers = 10000,     // page pool below 8 buffers
  kErrSetNotUsable = 10010,      // index file unusable or dirty byte 1
  kErrSetAlreadyOpen = 10011,    // variable holds an open file set
  kErrRecordTooShort = 10020,    // create: record length below 21
  kErrOpenNoDescMemory = 10030,  // open: key descriptors
  kErrCreateNoDescMemory = 10040,
  kErrKeyCount = 10050,        // create: key count outside 0..100
  kErrKeyLength = 10055,       // create: key length outside 1..50
  kErrStoredKeyCount = 10060,  // open: header names more than 100 keys
  // Open: the set's record length is not the caller's record length.
  kErrRecordLengthDiffers = 10065,
  kErrShortRead = 10070,   // record or page beyond the end of the file
  kErrShortWrite = 10075,  // disk full
  kErrSetNotOpen = 10080,  // close of a set that is not open
  kErrCreateNoMemory = 10090,
  kErrOpenNoMemory = 10100,
  kErrDriveNotReady = 10110,
  kErrStoredPageSize = 10120,  // open: page size of no key length 1..50
  kErrKeyTooLong = 10125,      // add key
  kErrPutRecordZero = 10130,
  kErrDeleteRecordZero = 10135,
  kErrDos = 10140,  // any other DOS failure, or a lock conflict
  kErrFlushShared = 10150,
  kErrCloseStep = 10160,
  kErrRepositionKeyNo = 10170,
  kErrClearKeyNo = 10171,
  kErrNextKeyNo = 10172,
  kErrPrevKeyNo = 10173,
  kErrFindKeyNo = 10174,
  kErrSearchKeyNo = 10175,
  kErrAddKeyNo = 10178,
  kErrDeleteKeyNo = 10179,
  kErrControlCutBack = 10180,
  // A damaged structure: an index page with more than 62 entries or a key
  // longer than its index allows, a page number outside its index, a tree
  // deeper than a cursor path holds, or a free chain leading outside the
  // slots in use. Fatal: the set needs a rebuild.
  kErrDamaged = 10190,
  kErrKeyNotFound = 10200,
  kErrRawPrefixLocked = 10205,
  kErrNothingAtOrAfter = 10210,
  kErrDeleteKeyNotFound = 10220,
  kErrKeyExists = 10230,
  kErrNoNextKey = 10250,
  kErrNextPositionLost = 10255,
  kErrNoPrevKey = 10260,
  kErrPrevPositionLost = 10265,
  kErrAllowRepositionKeyNo = 10390,
  kErrCopyNoMemory = 10420,
};

}  // namespace isam
