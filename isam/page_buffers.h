// The page pool's buffers: one process-wide set, built once at start-up
// and shared by every open file set, a table per set that finds the buffer
// holding a page by its number, and the clock that chooses the buffer to
// take for another page, which keeps what was used again since its hand
// last came by (page_buffers.cpp). A buffer holds one page, or two pages of
// an index whose key is at most 20 characters long.
//
// The same buffers hold blocks of the data files (index number 0): a block
// is a run of whole record slots (data_blocks.h), kept under the same rules
// as an index page.
//
// Nothing here reads or writes a file: a dirty buffer the clock takes is
// written by the caller's writer (write_back.h), and the pages are read by
// page_pool.h.
#pragma once

#include <cstdint>
#include <vector>

#include "isam/file_set.h"
#include "isam/index_page.h"

namespace isam {

// One buffer's bookkeeping: a whole buffer, or one half of one. It takes
// one cache line right before the buffer's image, so that a lookup and the
// head of the page it finds come in from memory together.
struct alignas(64) PageBuffer {
  PageBuffer() = default;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // The in-memory form of the page.
  PageImage& image() { return *reinterpret_cast<PageImage*>(this + 1); }
  const PageImage& image() const { return *reinterpret_cast<const PageImage*>(this + 1); }

  FileSet* owner = nullptr;  // nullptr = buffer free
  // The owner's dirty pages, or dirty blocks, while dirty; a free list
  // while free (a free buffer is never dirty).
  PageBuffer* prev = nullptr;
  PageBuffer* next = nullptr;
  PageBuffer* setPrev = nullptr;  // the owner's buffers
  PageBuffer* setNext = nullptr;
  std::int32_t pageNo = 0;  // page number inside its index; block number
  std::uint32_t used = 0;   // the pool's use count at its last use
  // A data block: slots 0..held-1 of the block are in the image (the file
  // may end inside the block); slots dirtyLo..dirtyHi-1 are to be written.
  std::uint16_t held = 0;
  std::uint16_t dirtyLo = 0;
  std::uint16_t dirtyHi = 0;
  std::uint8_t keyNo = 0;   // index number 1..keyCount; 0 for a data block
  bool dirty = false;       // image differs from disk
  bool referenced = false;  // used again since the clock hand passed
  std::uint8_t size = 0;    // a whole slot or a half
  bool first = false;       // the first half of its slot
};
static_assert(sizeof(PageBuffer) == 64);

// Heap each buffer counts against free memory.
constexpr std::uint32_t kPageBufferBytes = 3691;
constexpr int kMinPageBuffers = 8;

// Builds the buffers from free memory, leaving at least keep bytes free;
// returns the number of buffers. Fewer than 8: kErrTooFewBuffers, nothing
// allocated.
int DbInitPagePool(std::uint32_t keep);
// Frees every buffer, whatever it holds, and the sets' tables; nothing is
// written (DbDonePagePool writes the kept records first).
void DissolveBuffers();
// Calls f for every buffer made, free or not, in the order of memory.
void ForEachBuffer(void (*f)(PageBuffer*));

// Slots in one block of fs's data file: as many whole records as a
// buffer's image holds; 0 when a record does not fit.
std::int32_t SlotsPerBlock(const FileSet& fs);

// The buffer holding page pageNo of index keyNo of fs (block pageNo for
// keyNo 0), or nullptr; it is not marked used.
PageBuffer* FindBuffer(const FileSet* fs, int keyNo, std::int32_t pageNo);
// Marks b used again: the clock keeps it next time round.
void UseBuffer(PageBuffer* b);

// Writes a dirty buffer the clock takes; false when that fails (the
// result says why).
using VictimWriter = bool (*)(PageBuffer* b);
// A free buffer of the size a page of index keyNo needs (0: a data block),
// off its free list, holding nothing; when none is free the clock takes
// one, written first by write when dirty. nullptr when that write fails,
// or kErrTooFewBuffers when every buffer is held. Give it a page with
// Claim, or back with GiveBack.
PageBuffer* TakeBuffer(const FileSet* fs, int keyNo, VictimWriter write);
// Gives a buffer taken by TakeBuffer its page, as just used; it is not
// marked until it is used again.
void Claim(PageBuffer* b, FileSet* fs, int keyNo, std::int32_t pageNo);
// Puts a buffer taken by TakeBuffer and never claimed back.
void GiveBack(PageBuffer* b);
// Empties a buffer that holds a page or block, without writing it: it
// leaves its set's table and lists and becomes free.
void ReleaseBuffer(PageBuffer* b);
// True when no whole buffer is free: the next block pushes out a page or
// block.
bool PoolFull();
// True when a whole buffer is free, or not made yet.
bool AnyWholeFree();

void MarkPageDirty(PageBuffer* b);
// Slots lo..hi-1 of the block are to be written back.
void MarkBlockDirty(PageBuffer* b, int lo, int hi);
// Clears b's dirty mark and takes it off its owner's changed list, before
// its image is written.
void MarkClean(PageBuffer* b);
// The set's dirty buffers of index keyNo (0: its data blocks; -1: the
// pages of every index), by index and page number.
std::vector<PageBuffer*> ChangedBuffers(const FileSet* fs, int keyNo);

// Frees the buffers of fs (of one index; 0: its data blocks) without
// writing them.
void DiscardSetPages(FileSet* fs);
void DiscardIndexPages(FileSet* fs, int keyNo);

// For inspection: whether a buffer holds the page (index 0: the data
// block), without using it; the buffer count; and the pages read and
// written since start-up.
bool PoolHolds(const FileSet* fs, int keyNo, std::int32_t pageNo);
int PoolSize();
struct PoolCounters {
  std::uint64_t reads = 0;  // index pages
  std::uint64_t writes = 0;
  std::uint64_t blockReads = 0;   // data blocks, and data file calls made
  std::uint64_t blockWrites = 0;  // for a record no block holds
};
PoolCounters PoolStats();
// Counts an index page read or written, and a data file transfer.
void CountPageTransfer(bool write);
void CountBlockTransfer(bool write);

}  // namespace isam
