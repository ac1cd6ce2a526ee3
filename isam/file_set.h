// The in-memory blocks of an open file set: one FileSet per set, one
// FileDesc per physical structure (0 the data file, 1..keyCount the
// indexes). A FileSet pointer handed to callers is "open" exactly while it
// is in the open list (open_list.h); nullptr stands for a closed set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "isam/file_layer.h"

namespace isam {

constexpr int kMaxKeys = 100;
constexpr int kMaxKeyLength = 50;
constexpr int kPathLength = 8;
constexpr std::int32_t kNoFreeSlot = -1;

// One index of a key table: key length 1..50 and duplicates allowed (0/1).
struct KeySpec {
  std::uint8_t length = 0;
  std::uint8_t duplicates = 0;
};
// Pair i describes index i + 1; only the first key-count pairs are read.
using KeyTable = std::array<KeySpec, kMaxKeys>;
static_assert(sizeof(KeyTable) == 200);

struct PathStep {
  std::int32_t page = 0;
  std::uint8_t slot = 0;  // 0 = before the page's first entry
};

struct FileDesc {
  std::int32_t entryCount = 0;          // index: key entries
  std::int32_t freeHead = kNoFreeSlot;  // first free slot or page
  std::int32_t freeCount = 0;
  std::int32_t allocated = 0;  // highest slot or page ever allocated
  std::int32_t slotSize = 0;   // record length or page size
  std::int32_t root = 0;       // index: root page, 0 = empty
  bool allowDuplicates = false;
  bool headerChanged = false;  // header differs from disk
  bool headerWritten = false;  // header written since the flag was cleared
  bool fromFreeChain = false;  // last allocation came from the free chain
  bool repositionAllowed = false;
  bool positionValid = false;
  std::uint8_t keyLength = 0;                    // index: 1..50
  std::int32_t rowOffset = 0;                    // index: offset of its page inside a row
  std::array<PathStep, kPathLength + 1> path{};  // used 1..pathDepth
  std::uint8_t pathDepth = 0;                    // 0 = no current entry
};

struct LockState;   // the lock layer's per-set state
struct PageBuffer;  // a buffer of the page pool

struct FileSet {
  FileRec dataFile;
  FileRec indexFile;    // not open when the set has no keys
  FileRec controlFile;  // opened by the lock layer
  std::uint8_t keyCount = 0;
  std::int32_t rowSize = 0;        // sum of the page sizes of all indexes
  std::int32_t rowsAllocated = 0;  // rows in the index file beyond row 0
  // Of those, the rows the file holds so far: new rows are filled in one
  // call before any page reaches the disk (WritePendingRows).
  std::int32_t rowsWritten = 0;
  std::vector<FileDesc> desc;  // [0] data file, [i] index i
  bool changed = false;        // dirty byte written as 1 since the mark was cleared
  // A change stopped half way (a failure in its middle, or an end of the
  // program while it ran): no close, flush or lock release writes the dirty
  // byte 0 any more, so the next open refuses the set and it is rebuilt.
  bool unfinished = false;
  bool shared = false;  // opened in deny-none mode
  LockState* lock = nullptr;
  // The pool's buffers that hold this set's index pages and data blocks,
  // and the changed pages and the changed blocks among them, so that a
  // flush, a lock release or a close visits what the set holds and not the
  // whole pool.
  PageBuffer* buffers = nullptr;
  PageBuffer* changedPages = nullptr;
  PageBuffer* changedBlocks = nullptr;
  // The buffer holding page n of index i (block n for i = 0), by number.
  std::vector<std::vector<PageBuffer*>> pageTable;
  std::uint32_t memoryTaken = 0;  // free memory this block counts against
};

// Page size of an index with key length k: (k + 9) × 62 + 6.
constexpr std::int32_t PageSizeFor(int keyLength) {
  return (keyLength + 9) * 62 + 6;
}

}  // namespace isam
