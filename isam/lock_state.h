// The lock state of a file set opened through the lock layer, and the lock
// primitives on its control file (control_file.h gives the layout).
//
// A writer holds byte 0 and the whole station area; a reader holds only its
// own slot for one call, so readers never block each other, a writer waits
// until the readers' calls are done, and readers are refused while a writer
// holds the area. A writer leaves change bits in every other station's slot
// as it lets go; the next lock a station takes reads its slot and drops the
// cached pages and headers the bits name. Cached pages are trusted only
// between that refresh and the next lock release.
//
// These are steps of the lock layer's operations: they leave a failure in
// DbOk/DbError and never reset the result.
#pragma once

#include <cstdint>
#include <string>

#include "isam/control_file.h"
#include "isam/file_set.h"

namespace isam {

struct LockState {
  bool writeLocked = false;      // this station holds the write lock
  bool forceRefresh = false;     // the next refresh treats every file as changed
  std::uint32_t areaLength = 0;  // slotSize * (maxStation + 1)
  std::uint16_t slotSize = 0;
  std::string claimKey;  // the presence claim held while the set is open
};

// Heap a lock state counts against free memory.
constexpr std::uint32_t kLockStateBytes = 10;

// The lock state for a set of keyCount indexes on the running network.
LockState MakeLockState(int keyCount);

// This station's slot number in control files (0 before a network start).
int OwnStation();

// The engine's empty delay loop of count turns.
void SpinDelay(long count);

// Write lock: byte 0, then the station area (tried as often as the lock
// retries setting says). 10330 when refused; nothing stays locked then.
bool LockWrite(FileSet& fs);
// Releases the station area and byte 0; 10340 when either is refused.
bool UnlockWrite(FileSet& fs);
// The own slot; a refused lock is a lock conflict, 10140.
bool LockOwnSlot(FileSet& fs);
bool UnlockOwnSlot(FileSet& fs);

// Runs when a lock is taken: reads the own slot and drops what other
// stations changed (index pages, headers, cursors). Without the write lock
// it takes the own slot first and keeps it on success. A stale control file
// (no end marker) is repaired under the write lock and every file reloaded.
bool Refresh(FileSet& fs, bool holdingWriteLock);

// The change bits of what this station changed since it took the write
// lock.
ChangeBits CollectChanges(const FileSet& fs);
// Writes bits into every other station's slot, clears the own slot and
// writes the end marker.
void PublishChanges(FileSet& fs, const ChangeBits& bits);

}  // namespace isam
